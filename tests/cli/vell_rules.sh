#!/usr/bin/env bash
# vell-rules: games through the rules alone. The steady player reaches
# 100,000 points without game over on seeds 1 to 10 in the relaxed mode; the
# greedy one ends far sooner; a game's record replays to the same state and
# words; a damaged record is refused.
# Usage: vell_rules.sh BIN_DIR (the archive: VELL_TEST_WAD, else BIN_DIR/data.wad)
set -euo pipefail
bin="$1"
wad="${VELL_TEST_WAD:-$bin/data.wad}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! "$bin/vell-rules" --wad "$wad" play steady --seeds 1-10 --goal 100000 > "$work/steady"; then
    cat "$work/steady"
    fail "steady fell short of 100000 points"
fi
[ "$(grep -c 'goal after .* game-over 0$' "$work/steady")" = 10 ] || fail "steady: not 10 games at the goal"

"$bin/vell-rules" --wad "$wad" play best --seeds 1-3 --record "$work" > "$work/best" || true
[ "$(grep -c ': game over after' "$work/best")" = 3 ] || fail "best: games should end in game over"

for seed in 1 2 3; do
    want=$(grep "^seed $seed:" "$work/best" | sed 's/^[^:]*: [^:]*: //')
    got=$("$bin/vell-rules" --wad "$wad" replay "$work/seed-$seed.record" | head -1)
    [ "$got" = "$want" ] || fail "replay of seed $seed: '$got', played '$want'"
done
words=$("$bin/vell-rules" --wad "$wad" replay "$work/seed-1.record" | tail -n +2 | wc -l)
played=$(grep -c '^word ' "$work/seed-1.record")
[ "$words" = "$played" ] || fail "replay lists $words words for $played played"

# A record whose second word is moved off its path stops there.
awk '/^word / && ++n == 2 { print "word 00 99"; next } { print }' "$work/seed-1.record" > "$work/bad.record"
if "$bin/vell-rules" --wad "$wad" replay "$work/bad.record" > /dev/null 2> "$work/err"; then
    fail "a broken record replayed"
fi
grep -q "move 2 refused" "$work/err" || fail "the refused move is not named: $(cat "$work/err")"
printf 'vell-record 1\nword 00 01 02\n' > "$work/noseed.record"
if "$bin/vell-rules" --wad "$wad" replay "$work/noseed.record" 2> "$work/err"; then fail "a record without a seed replayed"; fi
grep -q "no seed" "$work/err" || fail "no reason for the missing seed"

[ "$failures" = 0 ] && echo "vell_rules: ok"
exit $((failures > 0))
