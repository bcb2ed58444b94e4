#!/usr/bin/env bash
# Builds the browser version of the game and serves it, with the game-management API on the same
# origin, on http://127.0.0.1:8080/ (the address is printed). Open it in a browser and play.
#   NOMFARE_WEB_HOST=0.0.0.0 scripts/run-web.sh   lets a phone on the same network in
#   NOMFARE_WEB_PORT=9000 scripts/run-web.sh      another port
# The service hands out the game's shipped configuration (content/gm-service.json); its database,
# the game's secret key (made the first time) and the page's deployment settings live in
# build/web/service.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${NOMFARE_WEB_HOST:-127.0.0.1}
port=${NOMFARE_WEB_PORT:-8080}

NOMFARE_SERVICE_PRESET=release scripts/build-web.sh
out=build/web/app/nomfare
state=build/web/service
mkdir -p "$state"
if [ ! -f "$state/secret" ]; then
  secret=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  (umask 077 && printf '%s\n' "$secret" >"$state/secret")
  printf '{ "gameId": 1, "secretKey": "%s" }\n' "$secret" >"$state/deployment.json"
fi
# The page reads its deployment settings (game id and key, the same the service knows) beside it.
cp "$state/deployment.json" "$out/deployment.json"

shown=$host
[ "$host" = "0.0.0.0" ] && shown=$(hostname -I 2>/dev/null | awk '{print $1}')
echo "Nomfare in the browser: http://${shown:-127.0.0.1}:${port}/  (Ctrl+C stops)"
exec build/release/app/nomfare-gm-service/nomfare-gm-service --host "$host" --port "$port" \
  --db "$state/gm.sqlite" --config content/gm-service.json --secret-file "$state/secret" --web "$out"
