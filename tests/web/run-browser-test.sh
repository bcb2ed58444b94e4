#!/usr/bin/env bash
# The browser build's end-to-end test: serves build/web/app/nomfare with nomfare-gm-service --web
# on a free loopback port, and drives the game in headless Chromium (browser-test.mjs). Build first
# with scripts/build-web.sh (NOMFARE_SERVICE_PRESET names the desktop preset of the service,
# release unless set). The driver (puppeteer-core, which uses the installed Chromium and
# downloads no browser) is installed by npm into the web cache folder, keyed by its version.
# Screenshots and the page's console go to $NOMFARE_WEB_TEST_OUT (default: a temporary folder,
# printed at the end).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
web=build/web/app/nomfare
service=build/${NOMFARE_SERVICE_PRESET:-release}/app/nomfare-gm-service/nomfare-gm-service
[ -f "$web/index.wasm" ] && [ -x "$service" ] || { echo "build first: scripts/build-web.sh" >&2; exit 1; }

cache=${NOMFARE_WEB_CACHE:-${HOME}/.cache/nomfare-web}
version=$(sed -n 's/.*"puppeteer-core": "\(.*\)".*/\1/p' tests/web/package.json)
driver=$cache/node-puppeteer-core-$version
if [ ! -f "$driver/.done" ]; then
  rm -rf "$driver"
  mkdir -p "$driver"
  cp tests/web/package.json "$driver/"
  (cd "$driver" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
  touch "$driver/.done"
fi

work=$(mktemp -d)
out=${NOMFARE_WEB_TEST_OUT:-$work/out}
mkdir -p "$out" "$work/web"
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work/web" "$work/profile" "$work/gm.sqlite"*
}
trap cleanup EXIT

# The page's files and its deployment settings, with a fresh key the service knows too; the
# service hands out the game's shipped configuration.
cp "$web"/index.* "$work/web/"
secret=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
printf '%s\n' "$secret" >"$work/secret"
printf '{ "gameId": 1, "secretKey": "%s" }\n' "$secret" >"$work/web/deployment.json"

"$service" --port 0 --db "$work/gm.sqlite" --config content/gm-service.json --secret-file "$work/secret" \
  --web "$work/web" \
  >"$work/service.log" 2>&1 &
service_pid=$!
url=
for _ in $(seq 1 100); do
  url=$(sed -n 's/^nomfare-gm-service: serving \(.*\)$/\1/p' "$work/service.log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$work/service.log" >&2; echo "the service did not start" >&2; exit 1; }

status=0
NOMFARE_TEST_DRIVER=$driver node "$root/tests/web/browser-test.mjs" "$url" "$work/profile" "$out" || status=$?
cp "$work/service.log" "$out/"
echo "browser test output: $out"
exit $status
