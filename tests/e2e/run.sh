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

# A port that nothing listens on yet, below the range the kernel hands out to outgoing
# connections: one of those (the Syncthing test's, running beside) can hold a port that nothing
# listens on, and the driver then cannot listen there.
free_port() {
  local port lowest
  read -r lowest _ </proc/sys/net/ipv4/ip_local_port_range
  while :; do
    port=$(shuf -i 20000-$((lowest - 1)) -n 1)
    (: <"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

# A private bus that activates no services, so that nothing outlives the test. Its address goes
# into the variable named by $2 once it listens.
private_bus() {
  local config="$scratch/$1.conf"
  cat >"$config" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$scratch/$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
  </policy>
</busconfig>
CONF
  exec {bus_fd}<> <(:)
  dbus-daemon --config-file="$config" --nofork --print-address="$bus_fd" >"$scratch/$1.log" 2>&1 &
  pids+=($!)
  read -r -t 10 "$2" <&"$bus_fd" || { echo "dbus-daemon did not start" >&2; exit 1; }
}

status=0
for test_file in "$here"/*.test.mjs; do
  name=$(basename "$test_file" .test.mjs)
  theme=Adwaita
  [[ "$name" == *.dark ]] && theme=Adwaita:dark
  home="$scratch/$name/home"
  mkdir -p "$home"
  port=$(free_port)
  # No buses: the app runs on its own, and GLib starts no daemons that outlive the test. The
  # session journey gets two private ones, standing in for the session and the system bus.
  session_bus="unix:path=$scratch/no-bus"
  system_bus="unix:path=$scratch/no-bus"
  if [[ "$name" == session* || "$name" == reminder* ]]; then
    private_bus "$name-session-bus" session_bus
    private_bus "$name-system-bus" system_bus
  fi
  env HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= DISPLAY=":$display" GTK_THEME="$theme" \
    DBUS_SESSION_BUS_ADDRESS="$session_bus" DBUS_SYSTEM_BUS_ADDRESS="$system_bus" \
    XDG_SESSION_ID=7 WEBKIT_DISABLE_DMABUF_RENDERER=1 \
    WebKitWebDriver --port="$port" >"$scratch/$name/driver.log" 2>&1 &
  driver=$!
  pids+=("$driver")
  for _ in $(seq 50); do
    curl -fs "http://127.0.0.1:$port/status" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! DISPLAY=":$display" QUILLNEST_APP="$app" WEBDRIVER_PORT="$port" SCREENSHOT_DIR="$shots" \
    QUILLNEST_HOME="$home" SESSION_BUS="$session_bus" SYSTEM_BUS="$system_bus" \
    node --test "$test_file"; then
    cat "$scratch/$name/driver.log" >&2
    status=1
  fi
  kill "$driver" 2>/dev/null || true
done
exit $status
