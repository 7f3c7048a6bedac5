#!/usr/bin/env bash
# Runs one vell-play script of this folder and checks what it expects.
#
#   run.sh BIN WAD SCRIPT
#
# Directives inside the script (vell-play reads them as comments):
#   #= LINE        a line of the saved-game description given to
#                  "vell-save write"; the script loads the result as @SAVE
#   #seed N        the seed (default 1)
#   #status N      the exit status vell-play must end with (default 0)
#   #> LINE        a line the output must hold; the lines must appear in this
#                  order (other output lines may come between them)
#   #~ REGEX       a line matching the extended regular expression, in the
#                  same order as the #> lines around it
#   #data FILE LINE  a line of the game's file FILE before the run
#   #saved         the saved game of the #= lines is also the player's
#                  vm.save when the game starts
#   #after CMD     a shell command run after the game ends, with BIN, DATA
#                  (the game's folder) and WORK set; it must succeed
#   #hints         context help panels as a new player sees them; without
#                  it the preferences turn hints off, so that the panels do
#                  not pause play in scripts about other rules
#   #!> TEXT       standard error must contain TEXT
#   #timeout S     the run must end within S seconds (it is killed then)
#   #daily         the game starts as "vell-castle --daily" does (vell-play
#                  --daily): today's daily castle, or the question first
#                  when a saved game waits
# @WORK in the script stands for a scratch folder of the run.
set -u
bin=$1 wad=$2 script=$3
name=$(basename "$script" .play)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$wad" ]; then
    echo "$name: no data archive at $wad" >&2
    exit 1
fi
if grep -q '^#=' "$script"; then
    sed -n 's/^#= \{0,1\}//p' "$script" | "$bin/vell-save" write "$work/fixture.save" || exit 1
fi
seed=$(sed -n 's/^#seed \([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
want_status=$(sed -n 's/^#status \([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
limit=$(sed -n 's/^#timeout \([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
sed "s#@SAVE#$work/fixture.save#g; s#@WORK#$work#g" "$script" > "$work/script"
mkdir -p "$work/data/vell-castle"
grep -q '^#hints' "$script" || printf 'pref-hints=false\n' > "$work/data/vell-castle/vm.cnf"
if grep -q '^#saved' "$script"; then cp "$work/fixture.save" "$work/data/vell-castle/vm.save"; fi
sed -n 's/^#data \([^ ]*\) \(.*\)$/\1 \2/p' "$script" | while read -r file line; do
    printf '%s\n' "$line" >> "$work/data/vell-castle/$file"
done
daily=()
grep -q '^#daily' "$script" && daily=(--daily)
timeout -s KILL "${limit:-600}" "$bin/vell-play" --wad "$wad" --data-dir "$work/data" --seed "${seed:-1}" "${daily[@]}" "$work/script" \
    > "$work/out" 2> "$work/err"
status=$?

fail() {
    echo "$name: $*" >&2
    echo "--- output" >&2; cat "$work/out" >&2
    echo "--- standard error" >&2; cat "$work/err" >&2
    exit 1
}

[ "$status" = 137 ] && fail "killed: still running after ${limit:-600} s"
[ "$status" = "${want_status:-0}" ] || fail "exit status $status, expected ${want_status:-0}"
sed -n 's/^#\([>~]\) \{0,1\}/\1/p' "$script" > "$work/expected"
awk -v expected="$work/expected" '
    BEGIN {
        n = 0
        while ((getline line < expected) > 0) { kind[n] = substr(line, 1, 1); want[n++] = substr(line, 2) }
        i = 0
    }
    i < n && ((kind[i] == ">" && $0 == want[i]) || (kind[i] == "~" && $0 ~ want[i])) { i++ }
    END { if (i < n) { print "missing or out of order: \"" want[i] "\""; exit 1 } }
' "$work/out" > "$work/check" || fail "$(cat "$work/check")"
while IFS= read -r text; do
    grep -qF -- "$text" "$work/err" || fail "standard error lacks \"$text\""
done < <(sed -n 's/^#!> \{0,1\}//p' "$script")
while IFS= read -r check; do
    (BIN=$bin DATA=$work/data/vell-castle WORK=$work bash -c "$check") > "$work/after" 2>&1 \
        || fail "after the run, this failed: $check
$(cat "$work/after")"
done < <(sed -n 's/^#after \(.*\)$/\1/p' "$script")
exit 0
