#!/usr/bin/env bash
# Installs what is missing, builds the given preset (debug by default) and runs the whole test suite.
# NOMFARE_JOBS limits the build's parallel jobs (default: one per core; the tests run twice as many).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
scripts/setup.sh
# Extra configure arguments (CI passes lighter debug information) come from NOMFARE_CMAKE_ARGS.
# shellcheck disable=SC2086
cmake --preset "$preset" ${NOMFARE_CMAKE_ARGS:-} >/dev/null
jobs="${NOMFARE_JOBS:-$(nproc)}"
cmake --build --preset "$preset" -j"$jobs"
# Many tests spend their time waiting on loopback peers and real timeouts rather than on the CPU,
# so twice as many run at once as there are cores.
ctest --preset "$preset" -j"$(( jobs * 2 ))"
