#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the game (extra arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target nomfare-demo
exec build/release/app/demo/nomfare-demo "$@"
