#!/usr/bin/env bash
# Start-up checks of the game program: help, missing archive, malformed
# -geom, ignored arguments, and (under Xvfb) the single-instance check.
# $1: the build's bin folder.
set -u
bin=$(cd "$1" && pwd)
game="$bin/vell-castle"
fail=0
work=$(mktemp -d)
xpid=
cleanup() {
    for p in ${pids:-}; do kill "$p" 2>/dev/null; done
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
pids=

check() {  # name, condition result
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}

# Runs the game in an empty folder without a display; sets rc, out, err.
run_game() {
    (cd "$work" && env -u DISPLAY timeout -s KILL 20 "$game" "$@" >"$work/out" 2>"$work/err")
    rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

run_game -h
check "-h prints the usage and exits 0 at once" "$([ $rc = 0 ] && [ -z "$err" ] && grep -q '^usage: vell-castle' <<<"$out"; echo $?)"
run_game -w --help
check "--help after other options exits 0" "$([ $rc = 0 ]; echo $?)"

wad_error='^Error: Could not open wad file\. \(in function [a-z_]+ in [a-z_]+\.cpp:[0-9]+\)\.$'
run_game -w
check "no data.wad: error report, abnormal end" \
    "$([ $rc -ge 128 ] && [ $rc != 137 ] && grep -Eq "$wad_error" <<<"$err"; echo $?)"
run_game -w --no-such-option -W x
check "an unknown argument: the usage on standard error, status 2" \
    "$([ $rc = 2 ] && [ -z "$out" ] && grep -q '^usage: vell-castle' <<<"$err"; echo $?)"
run_game -w -geom
check "-geom without its value: the usage on standard error, status 2" \
    "$([ $rc = 2 ] && grep -q '^usage: vell-castle' <<<"$err"; echo $?)"

geom_error='^Error: bad format for -geom\. use WxHxBpp, or WxH\. Example: 800x600x16 \(in function '
for args in "-geom x600" "-geom 800"; do
    # shellcheck disable=SC2086
    run_game $args
    check "$args: -geom error, abnormal end" \
        "$([ $rc -ge 128 ] && [ $rc != 137 ] && grep -Eq "$geom_error" <<<"$err"; echo $?)"
done

# An installed layout: PREFIX/games/vell-castle started from a folder without
# data.wad opens PREFIX/share/vell-castle/data.wad. That archive is empty
# here, so start-up stops at a later step, with another error.
mkdir -p "$work/inst/games" "$work/inst/share/vell-castle" "$work/empty"
cp "$game" "$work/inst/games/"
"$bin/zeb-wad" pack "$work/inst/share/vell-castle/data.wad" "$work/empty" >/dev/null
(cd "$work" && env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" \
    timeout -s KILL 20 "$work/inst/games/vell-castle" -w >"$work/out" 2>"$work/err")
rc=$?
check "an installed archive beside the program is found" \
    "$([ $rc -ge 128 ] && [ $rc != 137 ] && grep -q '^Error: ' "$work/err" && ! grep -q 'Could not open wad file' "$work/err"; echo $?)"

# --- single instance, under Xvfb -------------------------------------------
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xmessage >/dev/null; then
    echo "skip single-instance check: Xvfb, xdotool or xmessage missing"
    exit $fail
fi
# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
if ! command -v xdpyinfo >/dev/null; then
    echo "skip single-instance check: xdpyinfo missing"
    exit $fail
fi
if ! xvfb_start 1024x768x24; then
    check "a virtual display starts" 1
    exit $fail
fi
xpid=$xvfb_pid

# Opens an xmessage window named $1 (a child of this shell, so that cleanup
# ends and reaps it).
open_window() {
    xmessage -name "$1" "$1" >/dev/null 2>&1 &
    pids="$pids $!"
}
window_of() {
    timeout 60 xdotool search --sync --limit 1 --classname "^$1\$"
}
stacking() {  # top-level windows, topmost first
    xwininfo -root -children | awk '/^ +0x/ {print $1}'
}
decimal() { printf '%d' "$1"; }

open_window zebfirst
open_window zebother
first=$(window_of zebfirst)
other=$(window_of zebother)
xdotool set_window --class TumblyGames_app --name "Vell Castle" "$first"
xdotool windowraise "$other"
top_before=$(stacking | head -n 1)
check "test set-up: the other window is on top" "$([ "$(decimal "$top_before")" = "$other" ]; echo $?)"

# The second copy runs in a folder without data.wad: it must end before it
# ever looks for the archive.
(cd "$work" && SDL_VIDEODRIVER=x11 timeout -s KILL 20 "$game" -w >"$work/out" 2>"$work/err")
rc=$?
check "second copy ends with status 0 at once" "$([ $rc = 0 ] && [ ! -s "$work/err" ]; echo $?)"
top_after=$(stacking | head -n 1)
check "second copy raised the first copy's window" "$([ "$(decimal "$top_after")" = "$first" ]; echo $?)"

# A window of the class with another title is not the game.
xdotool set_window --name "Another Game" "$first"
(cd "$work" && SDL_VIDEODRIVER=x11 timeout -s KILL 20 "$game" -w >"$work/out" 2>"$work/err")
rc=$?
check "another title: no match, start-up goes on" \
    "$([ $rc -ge 128 ] && grep -Eq "$wad_error" "$work/err"; echo $?)"

# The game itself as the first copy, when the build made its archive.
if [ ! -f "$bin/data.wad" ]; then
    echo "skip first-copy check: no data.wad in $bin"
    exit $fail
fi
mkdir -p "$work/game" "$work/home"
cp "$bin/data.wad" "$work/game/"
(cd "$work/game" && XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec "$game" -w >"$work/game/out" 2>"$work/game/err") &
gpid=$!
pids="$pids $gpid"
game_window=$(timeout 60 xdotool search --sync --limit 1 --name '^Vell Castle$' 2>/dev/null)
if [ -z "$game_window" ]; then
    echo "skip first-copy check: the game did not open its window"
    head -n 5 "$work/game/err"
    exit $fail
fi
check "the game's window carries the class name" \
    "$(xprop -id "$game_window" WM_CLASS | grep -q '"TumblyGames_app"'; echo $?)"
xdotool windowraise "$other"
(cd "$work" && SDL_VIDEODRIVER=x11 timeout -s KILL 20 "$game" -w >"$work/out" 2>"$work/err")
rc=$?
check "a second copy of the game raises the first and ends with 0" \
    "$([ $rc = 0 ] && [ "$(decimal "$(stacking | head -n 1)")" = "$game_window" ]; echo $?)"
kill "$gpid" 2>/dev/null
wait "$gpid" 2>/dev/null

exit $fail
