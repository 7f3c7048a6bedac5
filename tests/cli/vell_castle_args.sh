#!/bin/bash
# vell-castle's command line: --help and -h print one line per option and
# exit 0; an unknown option, or one missing its value, prints the same usage
# on standard error and exits 2, before any window opens; so does a --replay
# record that cannot be read (with the reason instead of the usage).
#
#   tests/cli/vell_castle_args.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: vell_castle_args.sh BIN_DIR}
skip() { echo "vell_castle_args: SKIPPED: $*"; exit 0; }
fail() { echo "vell_castle_args: FAIL: $*" >&2; exit 1; }
[ -x "$bin/vell-castle" ] || skip "no vell-castle in $bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data
unset DISPLAY

for help in --help -h; do
    "$bin/vell-castle" -w "$help" > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" = 0 ] || fail "$help: status $status"
    [ ! -s "$work/err" ] || fail "$help wrote to standard error: $(cat "$work/err")"
    head -n 1 "$work/out" | grep -q '^usage: vell-castle' || fail "$help: no usage line"
    for option in '-h, --help' '-w ' '-f ' '-geom WxH' '--wad FILE' '--seed N' '--replay FILE' '-A, --noaudio' '-grayscale' '-u ' '-U COLS ROWS' '-F ' '-P ' '--daily '; do
        [ "$(grep -cF -- "  $option" "$work/out")" = 1 ] || fail "$help: not one line for $option"
    done
    cp "$work/out" "$work/usage"
done

for args in "--bogus" "-w -x" "-geom" "-U 4" "--seed" "--replay"; do
    # shellcheck disable=SC2086
    "$bin/vell-castle" $args > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" = 2 ] || fail "\"$args\": status $status, expected 2"
    [ ! -s "$work/out" ] || fail "\"$args\" wrote to standard output"
    tail -n +2 "$work/err" | cmp -s - "$work/usage" || fail "\"$args\": standard error is not the usage: $(cat "$work/err")"
done
# A record that cannot be read: status 2 and the reason, before any window.
printf 'vell-record 1\nword 00 01\n' > "$work/noseed.record"
for record in "$work/missing.record" "$work/noseed.record"; do
    "$bin/vell-castle" -w --replay "$record" > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" = 2 ] || fail "--replay $record: status $status, expected 2"
    grep -q "^vell-castle: $record: " "$work/err" || fail "--replay $record: no reason: $(cat "$work/err")"
done
[ ! -e "$work/data" ] || fail "a file was written"
echo "vell_castle_args: usage on --help and -h (status 0) and on unknown options (status 2)"
