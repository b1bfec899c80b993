#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and nothing when they
# are all there already. Runs as root, or through sudo when it is available.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsqlite3-dev libssl-dev libargon2-dev libsodium-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  clang-format-19 clang-tidy-22 clang-19 libclang-rt-19-dev ccache
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev librsvg2-dev
  fonts-noto-cjk fonts-noto-color-emoji
  xvfb xauth x11-utils xdotool webkit2gtk-driver imagemagick curl dbus-daemon libglib2.0-bin python3-gi
  librsvg2-bin icnsutils dpkg-dev lintian desktop-file-utils appstream man-db
  syncthing libvips-dev libvips-tools zip unzip
  libyaml-dev libhowardhinnant-date-dev tzdata rednotebook
  poppler-utils
)
# The page is built with Node.js; the machine's own is used when it has one.
command -v npm >/dev/null || packages+=(nodejs npm)

# The page's packages, exactly as the lock file has them, whenever the lock file is newer.
web=$(dirname "$0")/../web
page_packages() {
  if [ ! -f "$web/node_modules/.package-lock.json" ] ||
     [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# With npm already here, the page's packages download while apt works.
npm_job=
if command -v npm >/dev/null; then
  page_packages &
  npm_job=$!
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -n "$npm_job" ]; then
  wait "$npm_job"
else
  page_packages
fi
