#!/usr/bin/env bash
# Installs what the fuzz preset needs on Debian 12 besides scripts/setup.sh: clang 14 and its
# runtime libraries (libFuzzer, AddressSanitizer, UBSan). As root it runs apt-get; as anyone else it
# prints the command to run and stops if something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
PACKAGES=(clang-14 libclang-rt-14-dev)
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
