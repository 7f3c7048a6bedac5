#!/usr/bin/env bash
# Game records played through the real game (vell-play), and a game that
# did not quit cleanly given back from its record:
# - in the relaxed and the action mode (turns running out, to game over), a
#   game's record replayed in a fresh process ends with the same `state`,
#   `codes` and `words` as the game that wrote it;
# - a vm.record with no vm.save beside it is offered at the next start as a
#   saved game is, and resuming it gives what resuming the cleanly saved
#   game gives; the record goes on (with its resume);
# - a record whose move the game refuses stops the replay with status 2 and
#   names the move.
# Usage: vell_replay.sh BIN_DIR (the archive: VELL_TEST_WAD, else BIN_DIR/data.wad)
set -uo pipefail
bin="$1"
wad="${VELL_TEST_WAD:-$bin/data.wad}"
[ -f "$wad" ] || { echo "vell_replay: SKIPPED: no data archive at $wad"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# play NAME SEED [vm.cnf line...] < SCRIPT: vell-play in its own data folder
play() {
    local name=$1 seed=$2
    shift 2
    mkdir -p "$work/$name/vell-castle"
    printf 'pref-hints=false\n' > "$work/$name/vell-castle/vm.cnf"
    for line in "$@"; do printf '%s\n' "$line" >> "$work/$name/vell-castle/vm.cnf"; done
    "$bin/vell-play" --wad "$wad" --data-dir "$work/$name" --seed "$seed" > "$work/$name.out" 2> "$work/$name.err"
}

# From the first line "score N" (the state) on: what both games must agree on.
tail_state() { sed -n '/^score [0-9]*$/,$p' "$1"; }

# mode: relaxed words; action to game over, with its timeouts.
for mode in relaxed action; do
    if [ "$mode" = relaxed ]; then words=20 cnf=pref-action=false; else words=100000 cnf=pref-action=true; fi
    printf 'new\nautoplay %s best\nsettle\nrecord %s\nstate\ncodes\nwords\n' "$words" "$work/$mode.record" |
        play "rec-$mode" 7 "$cnf" || fail "$mode: the recording game failed: $(cat "$work/rec-$mode.err")"
    [ "$mode" = relaxed ] || grep -q '^timeout at ' "$work/$mode.record" || fail "action: no turn ran out"
    grep -q "^mode $mode$" "$work/$mode.record" || fail "$mode: the record is not of the $mode mode"
    # The replaying game starts in the other mode: the record decides.
    other=pref-action=true
    [ "$mode" = action ] && other=pref-action=false
    printf 'replay %s\nsettle\nwait 2000\nsettle\nstate\ncodes\nwords\n' "$work/$mode.record" |
        play "rep-$mode" 99 "$other" || fail "$mode: the replay failed: $(cat "$work/rep-$mode.err")"
    if ! diff <(tail_state "$work/rec-$mode.out") "$work/rep-$mode.out" > "$work/$mode.diff"; then
        fail "$mode: the replay ends elsewhere: $(head -6 "$work/$mode.diff" | tr '\n' ' ')"
    fi
    [ "$(grep -c '^words [1-9]' "$work/rep-$mode.out")" = 1 ] || fail "$mode: no words replayed"
done

# Crash recovery: the same game quit cleanly (vm.save and vm.record) and
# crashed (vm.record alone).
printf 'new\nautoplay 15 best\nsettle\nquit\n' | play clean 11 || fail "the game to save failed"
[ -f "$work/clean/vell-castle/vm.save" ] && [ -f "$work/clean/vell-castle/vm.record" ] ||
    fail "quitting left no vm.save and vm.record"
cp -r "$work/clean" "$work/crashed"
rm -f "$work/crashed/vell-castle/vm.save"
resume='state\ncommand useSavedGame\nsettle\nstate\ncodes\nwords\n'
for name in clean crashed; do
    printf "$resume" | "$bin/vell-play" --wad "$wad" --data-dir "$work/$name" > "$work/$name.out" 2>&1 ||
        fail "$name: resuming failed"
done
grep -q '^prompt RETURNEDTOSAVED$' "$work/crashed.out" || fail "the crashed game is not offered"
grep -q '^words 15$' "$work/crashed.out" || fail "the crashed game did not come back with its 15 words"
diff -q "$work/clean.out" "$work/crashed.out" > /dev/null ||
    fail "the crashed game resumes elsewhere than the saved one: $(diff "$work/clean.out" "$work/crashed.out" | head -6 | tr '\n' ' ')"
tail -n 1 "$work/crashed/vell-castle/vm.record" | grep -q '^resume$' || fail "the recovered game's record was not kept"
# Declined, the record goes with it; a finished game is not offered.
cp -r "$work/clean" "$work/declined"
rm -f "$work/declined/vell-castle/vm.save"
printf 'command IntroMenu\nstate\n' | "$bin/vell-play" --wad "$wad" --data-dir "$work/declined" > /dev/null 2>&1
[ ! -e "$work/declined/vell-castle/vm.record" ] || fail "declining the crashed game kept its record"
mkdir -p "$work/over/vell-castle"
cp "$work/action.record" "$work/over/vell-castle/vm.record"
printf 'state\n' | "$bin/vell-play" --wad "$wad" --data-dir "$work/over" > "$work/over.out" 2>&1
grep -q '^prompt -$' "$work/over.out" || fail "a finished game's record is offered"

# A record whose second word is moved off its path stops there.
awk '/^word / && ++n == 2 { print "word 00 99"; next } { print }' "$work/relaxed.record" > "$work/bad.record"
printf 'replay %s\n' "$work/bad.record" | play bad 1
[ $? = 2 ] || fail "a broken record replayed"
grep -q "move 2 of [0-9]* (word) was refused" "$work/bad.err" || fail "the refused move is not named: $(cat "$work/bad.err")"

[ "$failures" = 0 ] && echo "vell_replay: ok"
exit $((failures > 0))
