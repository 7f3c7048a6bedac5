#!/usr/bin/env bash
# Load test of the score service (bench/scored-load against a local
# vell-scored with a fresh SQLite database). Loopback only. Needs the build's
# vell-scored and scored-load (cmake --build build --target vell-scored
# scored-load).
#
# Usage: scripts/scored-load.sh [BUILD_DIR] [SECONDS] [targets]
#   default: 32 clients signing in and reporting back to back, then the same
#   with the service killed (SIGKILL) in the middle and started again on the
#   same port: every client's last answered report must be in the database.
#   targets: the figures of docs/PERFORMANCE.md: 10,000 clients reporting
#   every 5 s; 64 clients back to back; 1,000 slow-header and 3,000 silent
#   connections from one address beside 32 clients; 64 clients against one
#   and two processes sharing a PostgreSQL database ($VELL_TEST_PGURL, else
#   scripts/start-postgres.sh's).
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
mode=${3:-}
bin=$build/bin
load=$build/bench/scored-load
work=$(mktemp -d)
services=()
cleanup() {
    for pid in "${services[@]}"; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

# start_service DB LISTEN [OPTION...]: starts vell-scored in the background,
# sets $service and $port.
start_service() {
    local db=$1 listen=$2
    shift 2
    : >"$work/log.txt"
    "$bin/vell-scored" --listen "$listen" --db "$db" --wad "$bin/data.wad" "$@" >>"$work/log.txt" 2>&1 &
    service=$!
    services+=("$service")
    for _ in $(seq 200); do
        port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/log.txt" | tail -n 1)
        [ -n "$port" ] && kill -0 "$service" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "vell-scored did not start:"; cat "$work/log.txt"; exit 1
}

stop_service() {
    echo "service: most resident $(sed -n 's/VmHWM:[[:space:]]*//p' /proc/$service/status)"
    kill -TERM "$service"; wait "$service"
    services=()
}

if [ "$mode" = targets ]; then
    echo "== 10,000 clients, one report every 5 s each, $seconds s, SQLite (load $(cut -d' ' -f1-3 /proc/loadavg))"
    start_service "$work/many.db" 127.0.0.1:0
    "$load" --port "$port" --clients 10000 --interval-ms 5000 --seconds "$seconds" --verify-db "$work/many.db"
    stop_service

    echo "== peak: 64 clients back to back, 10 s, SQLite"
    start_service "$work/peak.db" 127.0.0.1:0
    "$load" --port "$port" --clients 64 --seconds 10
    stop_service

    echo "== 1,000 slow-header and 3,000 silent connections from 127.0.0.250, 32 clients elsewhere, 15 s"
    start_service "$work/slow.db" 127.0.0.1:0
    "$load" --port "$port" --clients 32 --interval-ms 100 --seconds 15 --slow 1000 --silent 3000
    stop_service

    url=${VELL_TEST_PGURL:-$(scripts/start-postgres.sh)}
    schema=scored_load_$$
    psql -q "$url" -c "DROP SCHEMA IF EXISTS $schema CASCADE; CREATE SCHEMA $schema"
    db="$url?options=-csearch_path%3D$schema"
    echo "== PostgreSQL, one process: 64 clients back to back, 10 s"
    start_service "$db" 127.0.0.1:0
    "$load" --port "$port" --clients 64 --seconds 10
    stop_service
    echo "== PostgreSQL, two processes: 32 clients each, back to back, 10 s"
    start_service "$db" 127.0.0.1:0; first=$service; port1=$port
    start_service "$db" 127.0.0.1:0; port2=$port
    "$load" --port "$port1" --clients 32 --seconds 10 --per-address 4 &
    other=$!
    "$load" --port "$port2" --clients 32 --seconds 10
    wait "$other"
    kill -TERM "$first" "$service"; wait "$first" "$service"
    services=()
    psql -q "$url" -c "DROP SCHEMA $schema CASCADE"
    exit 0
fi

echo "== load: 32 clients, $seconds s, SQLite (load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_service "$work/load.db" 127.0.0.1:0
"$load" --port "$port" --clients 32 --seconds "$seconds" --verify-db "$work/load.db"
stop_service

echo "== kill: 32 clients, 12 s, SIGKILL after 5 s, started again 1 s later"
start_service "$work/kill.db" 127.0.0.1:0
"$load" --port "$port" --clients 32 --seconds 12 --verify-db "$work/kill.db" &
loader=$!
sleep 5
{ kill -KILL "$service"; wait "$service"; } 2>/dev/null || true
services=()
sleep 1
start_service "$work/kill.db" "127.0.0.1:$port"
wait "$loader"
stop_service
