#!/bin/bash
# Termination signals end the game as the menu's Quit does: the game in
# progress is saved, and the process ends with status 0 within 2 seconds.
# First vell-play, waiting for its next command, for SIGTERM, SIGINT and
# SIGHUP; then the real game in a virtual X display: a seeded game, a word
# played with the mouse, SIGTERM.
#
#   tests/cli/e2e_signals.sh BIN_DIR   (BIN_DIR holds vell-castle, vell-play, vell-save, data.wad)
set -uo pipefail

bin=${1:?usage: e2e_signals.sh BIN_DIR}
skip() { echo "e2e_signals: SKIPPED: $*"; exit 0; }
fail() { echo "e2e_signals: FAIL: $*" >&2; exit 1; }

wad=${VELL_TEST_WAD:-$bin/data.wad}
[ -f "$wad" ] || skip "no data archive"
for tool in vell-play vell-save; do [ -x "$bin/$tool" ] || skip "no $tool in $bin"; done
bin=$(cd "$bin" && pwd)
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    type xvfb_stop >/dev/null 2>&1 && xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

# The best word of the board seed 5 deals, and its cells.
printf 'new\nfind\n' | "$bin/vell-play" --wad "$wad" --seed 5 > "$work/find" 2>&1 || fail "vell-play find"
read -r word _ cells < "$work/find"
[ -n "$word" ] || fail "no word on the board"

# Waits up to 2 s for pid to end; sets status.
ends_within_2s() {
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid"
    status=$?
    pid=""
    return 0
}

# --- vell-play, blocked on its script
for sig in TERM INT HUP; do
    data=$work/play-$sig
    mkdir -p "$data/vell-castle"
    printf 'pref-hints=false\n' > "$data/vell-castle/vm.cnf"
    mkfifo "$work/fifo-$sig"
    "$bin/vell-play" --wad "$wad" --data-dir "$data" --seed 5 < "$work/fifo-$sig" > "$work/out-$sig" 2>&1 &
    pid=$!
    exec 3> "$work/fifo-$sig"
    {
        echo new
        for cell in $cells; do echo "cell ${cell/,/ }"; done
        echo "key return"
        echo settle
        echo words
    } >&3
    for _ in $(seq 100); do grep -q "^$word " "$work/out-$sig" && break; sleep 0.1; done
    grep -q "^$word " "$work/out-$sig" || fail "vell-play did not play $word: $(cat "$work/out-$sig")"
    kill -"$sig" "$pid"
    ends_within_2s || fail "vell-play still running 2 s after SIG$sig"
    exec 3>&-
    [ "$status" = 0 ] || fail "vell-play ended with status $status after SIG$sig"
    "$bin/vell-save" dump "$data/vell-castle/vm.save" > "$work/dump-$sig" 2>&1 || fail "no saved game after SIG$sig"
    grep -q "^word $word " "$work/dump-$sig" || fail "the saved game after SIG$sig lacks $word"
done
echo "e2e_signals: vell-play saves and ends on SIGTERM, SIGINT and SIGHUP"

# --- the real game
[ -x "$bin/vell-castle" ] || skip "no vell-castle in $bin"
[ -f "$bin/data.wad" ] || skip "no data.wad in $bin for the real game (the sanitizer and fuzz builds have none)"
for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
xvfb_start 800x600x24 || fail "Xvfb did not start"
mkdir -p "$work/data/vell-castle"
printf 'pref-hints=false\npref-fullscreen=false\n' > "$work/data/vell-castle/vm.cnf"
(cd "$bin" && HOME=$work XDG_DATA_HOME=$work/data SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec ./vell-castle -w -geom 800x600 --seed 5) > "$work/stdout" 2> "$work/stderr" &
pid=$!
timeout 60 xdotool search --sync --name '^Vell Castle$' > /dev/null || fail "no game window"

# The title menu once the splash has gone (the sky is lit), then New Game.
xvfb_wait_title || true
sleep 3
xdotool mousemove 200 200; sleep 0.3; xdotool click 1
# The letters fall in; the board takes clicks once they stand.
sleep 8
# The word, cell by cell (cell C R is centred on 75 + 39 C, 123 + 39 R).
# The first cell is clicked until its letter shows in the tray (the board
# takes clicks once its letters have landed).
click_cell() {
    xdotool mousemove $((75 + 39 * ${1%,*})) $((123 + 39 * ${1#*,})); sleep 0.3
    xdotool click 1
}
tray() { import -window root -crop 320x30+10+555 "$1" 2>/dev/null; }
tray "$work/tray-empty.png"
first=${cells%% *}
for _ in $(seq 20); do
    click_cell "$first"; sleep 1
    tray "$work/tray.png"
    diff=$(compare -metric AE "$work/tray.png" "$work/tray-empty.png" null: 2>&1)
    [ "${diff%% *}" != 0 ] && break
done
for cell in ${cells#* }; do
    click_cell "$cell"; sleep 1
done
xdotool key Return
sleep 4
kill -TERM "$pid"
ends_within_2s || fail "the game still runs 2 s after SIGTERM"
[ "$status" = 0 ] || fail "the game ended with status $status after SIGTERM"
"$bin/vell-save" dump "$work/data/vell-castle/vm.save" > "$work/dump" 2>&1 || fail "no saved game after SIGTERM"
grep -q "^word $word " "$work/dump" || fail "the saved game lacks $word: $(cat "$work/dump")"
echo "e2e_signals: the game saved $word and ended on SIGTERM"
