#!/usr/bin/env bash
# vell-wordlist and vell-words: a word list compiled into an archive answers
# word / blocked / no; compiling is byte-identical; the shipped list holds the
# American, British and Canadian spellings; bad input fails loudly.
# Usage: vell_words.sh BIN_DIR
set -euo pipefail
bin="$1"
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Packs DIR into ARCHIVE: with zeb-wad when it has been built, else directly
# in the archive format (big-endian 32-bit integers, 8-byte alignment).
pack() { # archive dir
    if [ -x "$bin/zeb-wad" ]; then
        "$bin/zeb-wad" pack "$1" "$2" >/dev/null
        return
    fi
    python3 - "$1" "$2" <<'PY'
import os, struct, sys
out, root = sys.argv[1], sys.argv[2]
pad = lambda b: b + b"\0" * (-len(b) % 8)
blob = pad(struct.pack(">I", 0))
for dirpath, _, files in sorted(os.walk(root)):
    for f in sorted(files):
        path = os.path.join(dirpath, f)
        name = os.path.relpath(path, root).encode() + b"\0"
        data = open(path, "rb").read()
        blob += pad(struct.pack(">III", 0, len(data), len(name)) + name) + pad(data)
open(out, "wb").write(blob)
PY
}

# A small list, with one block-listed word in it.
printf 'castle\nwords\nquiet\nquit\nshit\n\ncast\n' >"$work/small.txt"
mkdir -p "$work/root/words"
"$bin/vell-wordlist" "$work/small.txt" "$work/root/words/wordlist.dat" >/dev/null
pack "$work/small.wad" "$work/root"

"$bin/vell-words" "$work/small.wad" castle words quiet castel qzx shit fuck cas Castle c.stle \
    >"$work/out" || fail "vell-words exited with $?"
cat >"$work/expect" <<'OUT'
castle word
words word
quiet word
castel no
qzx no
shit blocked
fuck blocked
cas no
Castle no
c.stle word
OUT
diff -u "$work/expect" "$work/out" || fail "small archive answers differ"

# The tree bytes match an encoder written here from the file format: 26
# trees, children in alphabetical order, each node then its child subtree
# then its sibling subtree (the header word is free).
python3 - "$work/small.txt" "$work/root/words/wordlist.dat" <<'PY' || fail "tree bytes differ from the format"
import struct, sys
words = [w for w in open(sys.argv[1]).read().split() if w]
def trie(ws):
    kids = {}
    for w in ws:
        kids.setdefault(w[0], []).append(w[1:])
    return {c: (("" in rest), trie([r for r in rest if r])) for c, rest in kids.items()}
out = bytearray()
def emit(letter, node, sibling):
    end, kids = node
    out.append((ord(letter) - 97) | (0x20 if sibling else 0) | (0x40 if kids else 0) | (0x80 if end else 0))
    keys = sorted(kids)
    for i, k in enumerate(keys):
        emit(k, kids[k], i + 1 < len(keys))
top = trie(words)
for i in range(26):
    c = chr(97 + i)
    emit(c, top.get(c, (False, {})), False)
got = open(sys.argv[2], "rb").read()
sys.exit(0 if got[4:] == struct.pack(">I", len(out)) + bytes(out) else 1)
PY

# The shipped list: known words, and two compilations give the same bytes.
"$bin/vell-wordlist" "$src/data/words/words.txt" "$work/full1.dat" >/dev/null
"$bin/vell-wordlist" "$src/data/words/words.txt" "$work/full2.dat" >/dev/null
cmp -s "$work/full1.dat" "$work/full2.dat" || fail "two compilations of the word list differ"
mkdir -p "$work/full/words"
cp "$work/full1.dat" "$work/full/words/wordlist.dat"
pack "$work/full.wad" "$work/full"
got=$("$bin/vell-words" "$work/full.wad" castle words quiet castel qzx | tr '\n' ' ')
[ "$got" = "castle word words word quiet word castel no qzx no " ] || fail "shipped list: $got"

# Every English: the American, British and Canadian spellings are all words,
# in the shipped list and in the archive the build made (which the game and
# the score service read).
spellings="color colour favor favour center centre realize realise organize organise aluminum aluminium"
for wad in "$work/full.wad" ${VELL_TEST_WAD:+"$VELL_TEST_WAD"}; do
    [ -r "$wad" ] || { fail "no archive at $wad"; continue; }
    # shellcheck disable=SC2086
    got=$("$bin/vell-words" "$wad" $spellings | tr '\n' ' ')
    want=$(for w in $spellings; do printf '%s word ' "$w"; done)
    [ "$got" = "$want" ] || fail "spellings in ${wad##*/}: $got"
done

# Failures: bad source lines, an archive without a word list, no archive.
printf 'castle\nCastle\n' >"$work/bad.txt"
if "$bin/vell-wordlist" "$work/bad.txt" "$work/bad.dat" 2>"$work/err"; then
    fail "an upper-case word was accepted"
fi
grep -q 'bad.txt:2: "Castle" is not a lower-case word' "$work/err" || fail "message: $(cat "$work/err")"
mkdir -p "$work/empty"
printf 'x' >"$work/empty/other.txt"
pack "$work/empty.wad" "$work/empty"
if "$bin/vell-words" "$work/empty.wad" castle 2>/dev/null; then
    fail "an archive without a word list was accepted"
fi
if "$bin/vell-words" "$work/missing.wad" castle 2>/dev/null; then
    fail "a missing archive was accepted"
fi

[ "$failures" -eq 0 ] || exit 1
echo "vell_words: ok"
