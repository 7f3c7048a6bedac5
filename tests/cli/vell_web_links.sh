#!/bin/bash
# The title menu's web links: the site's address comes from VELL_WEB_BASE,
# else "web-base" in vm.cnf, else the maker's; when no browser can be
# started (no xdg-open, or xdg-open failing) a note says so, and its OK
# closes it. A fake xdg-open records the address it is given.
#
#   tests/cli/vell_web_links.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: vell_web_links.sh BIN_DIR}
wad=${VELL_TEST_WAD:-$bin/data.wad}
skip() { echo "vell_web_links: SKIPPED: $*"; exit 0; }
fail() { echo "vell_web_links: FAIL: $*" >&2; exit 1; }
[ -f "$wad" ] && [ -x "$bin/vell-play" ] || skip "no vell-play or data archive"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fake" "$work/none" "$work/data/vell-castle"
printf 'pref-hints=false\nweb-base=http://127.0.0.1:9/from-settings/\n' > "$work/data/vell-castle/vm.cnf"

# xdg-open that notes its argument and ends with FAKE_STATUS.
cat > "$work/fake/xdg-open" <<'SH'
#!/bin/sh
printf '%s\n' "$1" >> "$FAKE_LOG"
exit "$FAKE_STATUS"
SH
chmod +x "$work/fake/xdg-open"
ln -s "$(command -v sh)" "$work/none/sh"

# run PATH STATUS: clicks the Tumbly Games link, lets the handler end, then
# prints the state.
run() {
    mkfifo "$work/fifo"
    FAKE_LOG=$work/log FAKE_STATUS=$2 PATH=$1 "$bin/vell-play" --wad "$wad" --data-dir "$work/data" \
        < "$work/fifo" > "$work/out" 2> "$work/err" &
    local pid=$!
    exec 3> "$work/fifo"
    # Once the game is up, the click, then time for the handler to end.
    echo prefs >&3
    for _ in $(seq 100); do grep -q '^pref-bpp' "$work/out" && break; sleep 0.1; done
    echo "command tumblygames/vellsplash" >&3
    sleep 1
    printf 'wait 100\nstate\n' >&3
    sleep 0.5
    printf 'command web-dialog-ok\nstate\n' >&3
    exec 3>&-
    wait "$pid" || fail "vell-play failed: $(cat "$work/err")"
    rm -f "$work/fifo"
}

# The settings' address; the browser starts: no note.
: > "$work/log"
run "$work/fake:$PATH" 0
grep -q '^http://127.0.0.1:9/from-settings/?x=game&' "$work/log" || fail "not the settings' address: $(cat "$work/log")"
[ "$(grep -c '^prompt -$' "$work/out")" = 2 ] || fail "a note came up though the browser started"

# VELL_WEB_BASE wins; xdg-open fails: the note, closed by OK.
: > "$work/log"
VELL_WEB_BASE=http://127.0.0.1:9/from-env/ run "$work/fake:$PATH" 3
grep -q '^http://127.0.0.1:9/from-env/?x=game&' "$work/log" || fail "not VELL_WEB_BASE's address: $(cat "$work/log")"
[ "$(grep -m 1 '^prompt ' "$work/out")" = "prompt Web-No-Browser" ] || fail "no note when xdg-open failed"
[ "$(sed -n 's/^prompt //p' "$work/out" | tail -n 1)" = - ] || fail "OK did not close the note"

# No xdg-open at all: the note at once.
run "$work/none" 0
grep -q '^prompt Web-No-Browser$' "$work/out" || fail "no note without xdg-open"
echo "vell_web_links: the address from the environment and the settings, the note without a browser"
