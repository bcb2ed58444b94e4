#!/usr/bin/env bash
# Installs what building and testing Nomfare needs on Debian 12. As root it runs apt-get; as
# anyone else it prints the command to run and stops if something is missing. Extra packages a
# step needs besides these (the fuzz harnesses' clang) are given as arguments.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ mold pkg-config git clang-format
  libsdl2-dev libbullet-dev libglm-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libfmt-dev libcpp-httplib-dev libssl-dev libstb-dev libcli11-dev libgles-dev libegl-dev
  libgl1-mesa-dri fonts-dejavu-core ca-certificates
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpq-dev postgresql
  "$@"
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
