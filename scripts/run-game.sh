#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the game (extra arguments go to it).
# The engine demo stays available as the nomfare-demo target. NOMFARE_JOBS limits the build's
# parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${NOMFARE_JOBS:-$(nproc)}" --target nomfare
exec build/release/app/nomfare/nomfare "$@"
