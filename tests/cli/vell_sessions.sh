#!/bin/bash
# The game across sessions, through vell-play with one data folder: a game
# quit in the middle comes back whole when the next session accepts it;
# preferences and high scores survive a restart; closing the window during
# play writes the running movies, and that text parses as movies again.
#
#   tests/cli/vell_sessions.sh BIN_DIR [WAD]
set -uo pipefail

bin=${1:?usage: vell_sessions.sh BIN_DIR [WAD]}
wad=${2:-${VELL_TEST_WAD:-$bin/data.wad}}
fail() { echo "vell_sessions: FAIL: $*" >&2; exit 1; }
[ -f "$wad" ] || fail "no data archive at $wad"
work=${VS_WORK:-$(mktemp -d)}
[ -n "${VS_WORK:-}" ] || trap "rm -rf $work" EXIT
play() { "$bin/vell-play" --wad "$wad" --data-dir "$work/data" --seed 3 "$@"; }

printf 'score 14200\ncastle 1\nstage 4\nbars 1\nkey 1\nrow 0 XXXXXXXXXX\ncode 3 3 0003\ncode 3 4 0001\ncode 3 5 0014\ncode 5 5 0045\nword quick 840 0 4\n' |
    "$bin/vell-save" write "$work/start.save" || fail "vell-save"
mkdir -p "$work/data/vell-castle"
printf 'pref-hints=false\n' > "$work/data/vell-castle/vm.cnf"

# Session one: play a word, note the game, quit from the menu.
cat > "$work/one" <<PLAY
load $work/start.save
settle
cell 3 3
cell 3 4
cell 3 5
key return
settle
key escape
command options/vellsplash
command toggle-action/options
command accept/options
command backtogame/vellsplash
board
codes
words
key escape
quit
PLAY
play "$work/one" > "$work/one.out" 2> "$work/one.err" || fail "session one: $(cat "$work/one.err")"
[ -f "$work/data/vell-castle/vm.save" ] || fail "no saved game after quitting"

# Session two: the question, accepted: the same game.
printf 'state\ncommand useSavedGame\nsettle\nboard\ncodes\nwords\nstate\nprefs\n' > "$work/two"
play "$work/two" > "$work/two.out" 2> "$work/two.err" || fail "session two: $(cat "$work/two.err")"
grep -qx 'screen menu' "$work/two.out" || fail "no title menu at the start of session two"
head -n 21 "$work/one.out" > "$work/one.game"
# The game's lines follow the first state, which ends with its prompt line.
sed -n '/^screen menu$/,$p' "$work/two.out" | awk 'shown && n < 21 { print; n++ } /^prompt / { shown = 1 }' > "$work/two.game"
diff "$work/one.game" "$work/two.game" > "$work/diff" || fail "the resumed game differs:
$(cat "$work/diff")"
for line in 'score 14260' 'castle 1' 'bars_formed 1' 'key 1' 'pref-action true' 'screen game'; do
    grep -qx "$line" "$work/two.out" || fail "session two lacks \"$line\""
done
[ ! -e "$work/data/vell-castle/vm.save" ] || fail "the saved game was not deleted once resumed"

# Closing the window during play: the running movies, as movie text.
printf 'new\nwait 21000\nclose\n' > "$work/three"
play "$work/three" > "$work/dump.vud" 2> "$work/three.err" || fail "session three: $(cat "$work/three.err")"
[ -s "$work/dump.vud" ] || fail "nothing written at close"
"$bin/zeb-movie" check "$work/dump.vud" > "$work/check" 2>&1 || fail "the dump does not parse:
$(cat "$work/check")"
[ -f "$work/data/vell-castle/vm.save" ] || fail "closing the window did not save the game"
echo "vell_sessions: ok"
