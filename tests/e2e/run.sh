#!/usr/bin/env bash
# Runs the end-to-end journeys: the real app under a private X server, driven by WebKitWebDriver,
# each test file with a fresh HOME so that it starts on a new diary. Files named *.dark.test.mjs
# run with the dark appearance. Screenshots land in $2 for a person to look at.
#
#   tests/e2e/run.sh <quillnest binary> <screenshot directory>
set -euo pipefail
app=$(readlink -f "$1")
shots=$(mkdir -p "$2" && readlink -f "$2")
here=$(dirname "$(readlink -f "$0")")

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A private display; Xvfb names it once it is ready.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&"$display_fd" || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }

# A port that nothing listens on yet.
free_port() {
  local port
  while :; do
    port=$(shuf -i 20000-60000 -n 1)
    (: <"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

status=0
for test_file in "$here"/*.test.mjs; do
  name=$(basename "$test_file" .test.mjs)
  theme=Adwaita
  [[ "$name" == *.dark ]] && theme=Adwaita:dark
  home="$scratch/$name/home"
  mkdir -p "$home"
  port=$(free_port)
  # No session bus: the app runs on its own, and GLib starts no daemons that outlive the test.
  env HOME="$home" XDG_DATA_HOME= DISPLAY=":$display" GTK_THEME="$theme" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" WEBKIT_DISABLE_DMABUF_RENDERER=1 \
    WebKitWebDriver --port="$port" >"$scratch/$name/driver.log" 2>&1 &
  driver=$!
  pids+=("$driver")
  for _ in $(seq 50); do
    curl -fs "http://127.0.0.1:$port/status" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! DISPLAY=":$display" QUILLNEST_APP="$app" WEBDRIVER_PORT="$port" SCREENSHOT_DIR="$shots" \
    QUILLNEST_HOME="$home" node --test "$test_file"; then
    cat "$scratch/$name/driver.log" >&2
    status=1
  fi
  kill "$driver" 2>/dev/null || true
done
exit $status
