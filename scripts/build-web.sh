#!/usr/bin/env bash
# Builds the browser version of the game into build/web/app/nomfare (index.html, index.js,
# index.wasm, index.data, with gzip twins for the service to send compressed) and the local
# service that serves it. Installs the web toolchain first (scripts/setup-web.sh). With --single it
# also builds the one-file page, build/web/app/nomfare/nomfare-single.html (no service: it plays
# offline). NOMFARE_JOBS caps the parallel jobs; NOMFARE_SERVICE_PRESET picks the desktop preset
# the service is built with (release unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${NOMFARE_JOBS:-$(nproc)}
targets=(nomfare)
if [ "${1:-}" = "--single" ]; then
  targets+=(nomfare-single)
fi

scripts/setup.sh
env_file=$(scripts/setup-web.sh | tail -n 1)
# shellcheck source=/dev/null
. "$env_file"
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs" --target "${targets[@]}"
out=build/web/app/nomfare
for file in index.js index.wasm index.data; do
  gzip -9 -n -k -f "$out/$file"
done

preset=${NOMFARE_SERVICE_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs" --target nomfare-gm-service
