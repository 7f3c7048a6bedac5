#!/usr/bin/env bash
# The steady player's goal in the real game: for each seed (default 1 to 10)
# vell-play plays up to 200 words with `autoplay N steady` in the relaxed
# mode; each game must reach 100,000 points without game over. The suite
# checks seed 1 (tests/play/autoplay_steady.play) and all ten seeds through
# the rules alone (tests/cli/vell_rules.sh).
# Usage: scripts/steady-goal.sh [BIN_DIR] [FIRST LAST]
set -uo pipefail
bin="${1:-build/bin}"
first="${2:-1}" last="${3:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data"
failed=0
for seed in $(seq "$first" "$last"); do
    printf 'new\nsettle\nautoplay 200 steady\n' > "$work/goal.play"
    out=$(cd "$bin" && ./vell-play --seed "$seed" "$work/goal.play" 2>&1 | tail -1)
    score=$(echo "$out" | awk '/^score/ { print $2 }')
    echo "seed $seed: $out"
    if [ -z "$score" ] || [ "$score" -lt 100000 ]; then failed=$((failed + 1)); fi
done
echo "$((last - first + 1 - failed)) of $((last - first + 1)) seeds reached 100000"
exit $((failed > 0))
