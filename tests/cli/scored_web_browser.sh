#!/bin/bash
# The score service's web pages in a real browser: vell-scored filled by
# real vell-play games (three players signing in through the game's dialogs
# and reporting the words autoplay finds, the first in today's daily castle), then headless Chromium through
# Debian's python3-selenium and chromium-driver (tests/browser/scored_web.py):
# the pages load without console errors at 1280 and 390 px wide and their
# tables match the JSON of /api/v1/tables; a verified game's page draws its
# words' paths. (The games sign off when they
# close, so the current table is empty by then; the best table holds them.)
#
#   tests/cli/scored_web_browser.sh BIN_DIR [WAD]
#
# Without the browser, its driver or selenium the test is skipped (exit 77)
# and says so; with CI=true it fails instead. SCREENSHOT_DIR=DIR keeps the
# pages' screenshots there.
set -uo pipefail

bin=${1:?usage: scored_web_browser.sh BIN_DIR [WAD]}
wad=${2:-${VELL_TEST_WAD:-$bin/data.wad}}
here=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "scored_web_browser: FAIL: $*" >&2; exit 1; }
skip() {
    if [ "${CI:-}" = true ]; then fail "$* (CI needs it: .ci/run installs it)"; fi
    echo "scored_web_browser: SKIPPED: $*"
    exit 77
}
command -v chromium >/dev/null || skip "no chromium (Debian package chromium)"
command -v chromedriver >/dev/null || skip "no chromedriver (Debian package chromium-driver)"
/usr/bin/python3 -c 'import selenium' 2>/dev/null || skip "no selenium (Debian package python3-selenium)"
[ -f "$wad" ] || fail "no data archive at $wad"
[ -x "$bin/vell-play" ] || fail "no vell-play in $bin"

work=$(mktemp -d)
service=
cleanup() {
    [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$bin/vell-scored" --listen 127.0.0.1:0 --db "$work/scores.db" --wad "$wad" > "$work/log" 2>&1 &
service=$!
port=
for _ in $(seq 200); do
    port=$(sed -n 's/^vell-scored: listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the service did not start: $(cat "$work/log")"

# One game per player: sign in through the dialogs, play words, show the tables.
keys() { for _ in $(seq "$2"); do echo "key $1"; done; }
typed() { local s=$1; for ((i = 0; i < ${#s}; i++)); do echo "key ${s:i:1}"; done; }
n=0
for player in "ann mars 2 daily" "bob earth 3 new" "cy venus 1 new"; do
    set -- $player
    n=$((n + 1))
    {
        printf '%s\nsettle\nclick 530 470\nonline\n' "$4"
        keys backspace 10
        typed "$1"
        printf 'online\nkey return\n'
        keys backspace 16
        typed "$2"
        # The last word's move goes with the next report once its falls end.
        printf 'key return\nnetwait\nonline\ncommand tnet_dlg_continue\nkey escape\nautoplay %s best\nnetwait\n' "$3"
        printf 'wait 6000\nnetwait\n'
        printf 'command tnet_max\nnetwait\nonline\nkey escape\nclose\n'
    } > "$work/game$n.play"
    VELL_TNET_URL="http://127.0.0.1:$port/tnet/vell.cgi" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$bin/vell-play" --wad "$wad" --seed $((n + 2)) --data-dir "$work/data$n" "$work/game$n.play" \
        > "$work/game$n.out" 2>&1 || fail "vell-play game $n: $(tail -5 "$work/game$n.out")"
done
grep -q "200 XR" "$work/log" || fail "no report reached the service: $(cat "$work/log")"
tables=$(/usr/bin/python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "http://127.0.0.1:$port/api/v1/tables")
echo "$tables" | grep -q '"rows":\[{[^]]*"name":"Ann"' || fail "the daily game is not in the daily table: $tables"

/usr/bin/python3 "$here/browser/scored_web.py" "http://127.0.0.1:$port" "${SCREENSHOT_DIR:-}" ||
    fail "the pages in the browser (service log: $(tail -5 "$work/log"))"
echo "scored_web_browser: ok"
