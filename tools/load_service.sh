#!/usr/bin/env bash
# Load figures for waspparty-service: signed batch uploads of 20 events on loopback, against
# SQLite, PostgreSQL with one process and PostgreSQL with two processes on one database.
#   tools/load_service.sh [BUILD_DIR]     (default build/default; needs load_service built)
# PostgreSQL runs in a throw-away folder, as the postgres user when run as root.
set -euo pipefail
build=${1:-build/default}
service="$build/devservice/waspparty-service"
load="$build/tools/load_service"
for exe in "$service" "$load"; do
  [ -x "$exe" ] || { echo "load_service.sh: $exe is not built" >&2; exit 2; }
done
work=$(mktemp -d /tmp/wasp-load-XXXXXX)
pids=()
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort | tail -1 || true)
as_pg=()
[ "$(id -u)" = 0 ] && as_pg=(runuser -u postgres --)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -d "$work/pg" ]; then "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

client=$("$service" newclient --secret-file "$work/secret")

# Starts one service on DB and sets $url to its address.
start_service() {
  local db=$1 log=$2
  mkfifo "$work/fifo"
  "$service" serve --db "$db" --client "$client" --client-secret-file "$work/secret" \
    --listen 127.0.0.1:0 >"$work/fifo" 2>"$log" &
  pids+=($!)
  read -r url <"$work/fifo"
  rm -f "$work/fifo"
}
stop_services() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}
run() {
  local label=$1; shift
  printf '%-28s ' "$label"
  "$load" --client "$client" --client-secret-file "$work/secret" "$@"
}

echo "== SQLite"
start_service "$work/service.db" "$work/sqlite.log"
run "one client" --url "$url" --clients 1 --batches 2000
run "64 clients" --url "$url" --clients 64 --batches 20000
run "64 clients at 1000/s" --url "$url" --clients 64 --batches 10000 --rate 1000
stop_services

if [ -z "$pg_bin" ]; then
  echo "== PostgreSQL: no server programs under /usr/lib/postgresql, skipped"
  exit 0
fi
mkdir -p "$work/pg"
[ ${#as_pg[@]} -gt 0 ] && chown postgres "$work/pg" && chmod 755 "$work"
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 --no-locale >/dev/null
port=$((20000 + $$ % 30000))
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
  -o "-k $work/pg -p $port -c listen_addresses= -c max_connections=200" start >/dev/null
"${as_pg[@]}" psql -h "$work/pg" -p "$port" -U postgres -qc "CREATE DATABASE load" postgres
db="postgresql://postgres@/load?host=$work/pg&port=$port"

echo "== PostgreSQL, one process"
start_service "$db" "$work/pg1.log"
run "one client" --url "$url" --clients 1 --batches 2000
run "64 clients" --url "$url" --clients 64 --batches 20000
run "64 clients at 1000/s" --url "$url" --clients 64 --batches 10000 --rate 1000
stop_services

echo "== PostgreSQL, two processes on one database"
start_service "$db" "$work/pg2a.log"; url_a=$url
start_service "$db" "$work/pg2b.log"; url_b=$url
run "64 clients" --url "$url_a" --url "$url_b" --clients 64 --batches 20000
run "64 clients at 1000/s" --url "$url_a" --url "$url_b" --clients 64 --batches 10000 --rate 1000
stop_services
"${as_pg[@]}" psql -h "$work/pg" -p "$port" -U postgres -Atc \
  "SELECT 'stored: ' || count(*) || ' events in ' || (SELECT count(*) FROM batches) || ' batches, partitions: ' || (SELECT string_agg(c.relname, ',') FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid WHERE i.inhparent = 'events'::regclass) FROM events" load
