#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and nothing when they
# are all there already. Runs as root, or through sudo when it is available.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsqlite3-dev libssl-dev libargon2-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  clang-format-19 clang-tidy-19
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
