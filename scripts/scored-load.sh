#!/usr/bin/env bash
# Load test of the score service: a local vell-scored with a fresh SQLite
# database, 32 clients signing in and reporting for 30 s (bench/scored-load),
# then the same with the service killed (SIGKILL) in the middle and started
# again on the same port: every report that was answered must be in the
# database afterwards. Loopback only. Needs the build's vell-scored and
# scored-load (cmake --build build --target vell-scored scored-load).
# Usage: scripts/scored-load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
bin=$build/bin
work=$(mktemp -d)
service=
cleanup() {
    if [ -n "$service" ]; then kill -TERM "$service" 2>/dev/null; wait "$service" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

# start_service DB LISTEN: starts vell-scored in the background, sets $service and $port.
start_service() {
    "$bin/vell-scored" --listen "$2" --db "$1" --wad "$bin/data.wad" >>"$work/log.txt" 2>&1 &
    service=$!
    for _ in $(seq 200); do
        port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/log.txt" | tail -n 1)
        [ -n "$port" ] && kill -0 "$service" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "vell-scored did not start:"; cat "$work/log.txt"; exit 1
}

echo "== load: 32 clients, $seconds s, SQLite (load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_service "$work/load.db" 127.0.0.1:0
"$build/bench/scored-load" --port "$port" --clients 32 --seconds "$seconds" --verify-db "$work/load.db"
kill -TERM "$service"; wait "$service"; service=

echo "== kill: 32 clients, 12 s, SIGKILL after 5 s, started again 1 s later"
: >"$work/log.txt"
start_service "$work/kill.db" 127.0.0.1:0
"$build/bench/scored-load" --port "$port" --clients 32 --seconds 12 --verify-db "$work/kill.db" &
load=$!
sleep 5
{ kill -KILL "$service"; wait "$service"; } 2>/dev/null || true
sleep 1
: >"$work/log.txt"
start_service "$work/kill.db" "127.0.0.1:$port"
wait "$load"
kill -TERM "$service"; wait "$service"; service=
