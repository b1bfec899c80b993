#!/usr/bin/env bash
# Installs the Debian package on this machine, checks it as a desktop would see it, uses both
# programs, removes it and checks that nothing it installed is left.
#
#   tests/package/run.sh <package.deb> <screenshot directory>
set -euo pipefail
deb=$(readlink -f "$1")
shots=$(mkdir -p "$2" && readlink -f "$2")
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

if dpkg-query -W -f='${Status}' quillnest 2>/dev/null | grep -q 'ok installed'; then
  echo "package test: quillnest is already installed here; it would be replaced and removed" >&2
  exit 1
fi

scratch=$(mktemp -d)
pids=()
installed=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$installed" = 1 ]; then
    "${as_root[@]}" apt-get purge -y -qq quillnest >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

echo "package test: installing $(basename "$deb")"
installed=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg-query -L quillnest >"$scratch/files"

# What a desktop reads: the entry, the AppStream data, the icons, the manual pages.
desktop=/usr/share/applications/cn.tessaloft.quillnest.desktop
desktop-file-validate "$desktop" | tee "$scratch/desktop.log"
! grep -qE ' (error|warning): ' "$scratch/desktop.log" || fail "the desktop entry is not clean"
appstreamcli validate --no-net /usr/share/metainfo/cn.tessaloft.quillnest.metainfo.xml
for size in 32x32 128x128 256x256; do
  [ -f "/usr/share/icons/hicolor/$size/apps/cn.tessaloft.quillnest.png" ] || fail "no $size icon"
done
[ -f /usr/share/icons/hicolor/scalable/apps/cn.tessaloft.quillnest.svg ] || fail "no scalable icon"
man -w quillnest >/dev/null && man -w quillnest-cli >/dev/null || fail "no manual pages"

# The installed app opens its window on a private display, on a fresh home.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&"$display_fd" || fail "Xvfb did not start"
mkdir -p "$scratch/home"
env -i PATH=/usr/bin:/bin HOME="$scratch/home" DISPLAY=":$display" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" WEBKIT_DISABLE_DMABUF_RENDERER=1 \
  quillnest >"$scratch/app.log" 2>&1 &
pids+=($!)
window=
for _ in $(seq 100); do
  window=$(DISPLAY=":$display" xwininfo -root -tree | awk '/"Inkmoss": \("cn.tessaloft.quillnest" "cn.tessaloft.quillnest"\)/ { print $1; exit }')
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { cat "$scratch/app.log" >&2; fail "the installed app showed no window"; }
sleep 2
DISPLAY=":$display" import -window root -crop 960x680+160+110 +repage "$shots/installed-app.png"
[ -d "$scratch/home/.local/share/cn.tessaloft.quillnest" ] || fail "the app made no data directory"
echo "package test: the installed app opened its window"

# The installed command line, on a temporary diary.
answers=$(printf '%s\n' \
  '{"cmd":"setup_master_password","args":{"password":"装好了"}}' \
  '{"cmd":"create_entry","args":{"req":{"title":"第一篇","content":"从安装包运行"}}}' \
  '{"cmd":"search_entries","args":{"keyword":"安装包"}}' \
  '{"cmd":"add_photo","args":{"data":"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="}}' \
  | quillnest-cli --data-dir "$scratch/diary")
[ "$(sed -n 1p <<<"$answers")" = '{"ok":null}' ] || fail "setup answered: $answers"
grep -q '"title":"第一篇"' <<<"$(sed -n 3p <<<"$answers")" || fail "search answered: $answers"
# The photo decoder is found where the package put it.
grep -q '"width":1,"height":1' <<<"$(sed -n 4p <<<"$answers")" || fail "add_photo answered: $answers"
echo "package test: quillnest-cli served a session"

# Removing the package takes away every file it brought.
"${as_root[@]}" apt-get purge -y -qq quillnest >/dev/null
installed=0
left=0
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$scratch/files"
[ "$left" = 0 ] || fail "files remain after removal"
if dpkg-query -W -f='${Status}' quillnest 2>/dev/null | grep -q 'ok installed'; then
  fail "the package is still installed"
fi
echo "package test: removed cleanly"
