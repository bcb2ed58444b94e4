#!/usr/bin/env bash
# Starts the game-management service in its PostgreSQL shape on this machine: a throwaway
# PostgreSQL cluster in a folder (initdb, pg_ctl, loopback only) and two service processes on it.
# Ctrl-C (or SIGTERM) stops the services, then the cluster, and removes the folder.
#
#   scripts/run-service-postgres.sh [--processes N] [--config FILE] [--folder DIR] [--keep]
#
# PostgreSQL is installed from Debian when missing (as root). The server refuses to run as root,
# so under root it runs as the "postgres" user (or an unprivileged user this script creates).
# The cluster trusts every local connection on its loopback port: it is for development and
# trials on one machine, not for a deployment.
set -euo pipefail
cd "$(dirname "$0")/.."

processes=2
config=""
folder=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --processes) processes="$2"; shift 2 ;;
    --config) config="$2"; shift 2 ;;
    --folder) folder="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--processes N] [--config FILE] [--folder DIR] [--keep]" >&2; exit 2 ;;
  esac
done

find_bin() { ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1; }
bin="$(find_bin)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "PostgreSQL is not installed. Run as root: apt-get install -y postgresql" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends postgresql
  bin="$(find_bin)"
fi

service=""
for candidate in build/release/app/nomfare-gm-service/nomfare-gm-service \
                 build/debug/app/nomfare-gm-service/nomfare-gm-service; do
  if [ -x "$candidate" ]; then service="$candidate"; break; fi
done
if [ -z "$service" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target nomfare-gm-service -j"$(nproc)"
  service=build/release/app/nomfare-gm-service/nomfare-gm-service
fi

[ -n "$folder" ] || folder="$(mktemp -d "${TMPDIR:-/tmp}/nomfare-pg.XXXXXX")"
mkdir -p "$folder"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  user=postgres
  if ! id "$user" >/dev/null 2>&1; then
    user=nomfare-pg
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  fi
  chown "$user" "$folder"
  run_as=(runuser -u "$user" --)
fi

# A free loopback port: one nothing answers on.
port=""
for _ in $(seq 50); do
  candidate=$(( 20000 + RANDOM % 40000 ))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "no free port found" >&2; exit 1; }

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  "${run_as[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast stop >/dev/null 2>&1 || true
  if [ "$keep" -eq 0 ]; then rm -rf "$folder"; else echo "kept $folder"; fi
}
trap cleanup EXIT
trap 'exit 0' INT TERM

"${run_as[@]}" "$bin/initdb" -D "$folder/data" -U postgres --auth=trust -E UTF8 >"$folder/initdb.log" 2>&1
"${run_as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
  -o "-p $port -k $folder -c listen_addresses=127.0.0.1" start >/dev/null
"${run_as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U postgres nomfare
url="postgresql://postgres@127.0.0.1:$port/nomfare"

if [ -z "$config" ]; then
  # A development game with a secret made for this run.
  secret="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  config="$folder/games.json"
  printf '{"games":[{"gameId":1001,"secretKey":"%s","serverTime":true}]}\n' "$secret" >"$config"
  echo "game 1001, secret key $secret (in $config)"
fi

echo "PostgreSQL on 127.0.0.1:$port, database nomfare (folder $folder)"
for i in $(seq "$processes"); do
  "$service" --port 0 --db "$url" --config "$config" >"$folder/service-$i.log" 2>&1 &
  pids+=($!)
done
for i in $(seq "$processes"); do
  for _ in $(seq 100); do
    if grep -q "serving" "$folder/service-$i.log"; then break; fi
    sleep 0.1
  done
  grep -o "serving .*" "$folder/service-$i.log" | sed "s/^/process $i: /" || {
    echo "process $i did not start:" >&2; cat "$folder/service-$i.log" >&2; exit 1; }
done
echo "access logs: $folder/service-*.log; Ctrl-C stops everything"
wait
