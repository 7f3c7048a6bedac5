#!/usr/bin/env bash
# vell-sound: every effect is a 16-bit mono 22050 Hz WAV of a sensible length
# that peaks below full scale (no clipping) and starts and ends at silence;
# the theme is an Ogg Vorbis stream of 60 to 90 s whose loop seam is no jump;
# two runs are byte-identical; a bad source line is reported with its place.
# Usage: vell_sound.sh BIN_DIR
set -euo pipefail
bin="$1"
src=$(cd "$(dirname "$0")/../../data/sound" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$bin/vell-sound" "$src" "$work/a" >"$work/report" || fail "vell-sound exited with $?"
"$bin/vell-sound" "$src" "$work/b" >/dev/null
diff -r -q "$work/a" "$work/b" >/dev/null || fail "two runs differ"

python3 - "$work/a" "$work/report" <<'PY' || fail "generated files"
import os, struct, sys, wave
root, report = sys.argv[1], sys.argv[2]
# name: (shortest, longest) in seconds
effects = {
    "button_hover": (0.03, 0.3), "button_click": (0.05, 0.4), "word_accepted": (0.2, 1.5),
    "not_a_word": (0.15, 1.0), "block_crumble": (0.2, 1.5), "block_fall": (0.1, 1.0),
    "block_land": (0.05, 0.6), "bonus": (0.3, 1.5), "castle_stage": (0.5, 2.5),
    "castle_complete": (1.0, 4.0), "slide_off": (0.3, 1.5), "iron_bar": (0.5, 3.0),
    "game_over": (1.0, 5.0), "key": (0.2, 1.5), "scramble": (0.3, 1.5),
    "block_crack": (0.4, 1.2), "iron_break": (0.5, 2.0), "secret": (0.6, 2.0),
    "fizzle": (0.15, 0.8), "line_bonus": (0.2, 1.0), "zorbo": (0.3, 1.0),
    "hint": (0.1, 1.0),
}
bad = []
found = sorted(f[:-4] for f in os.listdir(os.path.join(root, "snd")))
if found != sorted(effects):
    bad.append("effects made: %s" % found)
for name, (lo, hi) in effects.items():
    path = os.path.join(root, "snd", name + ".wav")
    if not os.path.exists(path):
        continue
    with wave.open(path) as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, 22050):
            bad.append("%s: format %s" % (name, w.getparams()))
            continue
        frames = w.readframes(w.getnframes())
    s = struct.unpack("<%dh" % (len(frames) // 2), frames)
    secs = len(s) / 22050
    peak = max(abs(x) for x in s)
    if not lo <= secs <= hi:
        bad.append("%s: %.3f s, expected %.2f..%.2f" % (name, secs, lo, hi))
    if peak >= 32000 or peak < 3000:
        bad.append("%s: peak %d" % (name, peak))
    if abs(s[0]) > 64 or abs(s[-1]) > 64:
        bad.append("%s: starts at %d, ends at %d (a click)" % (name, s[0], s[-1]))

ogg = open(os.path.join(root, "mus", "theme.ogg"), "rb").read()
if not ogg.startswith(b"OggS") or ogg[28:35] != b"\x01vorbis":
    bad.append("theme.ogg: not Ogg Vorbis")
else:
    channels, rate = ogg[39], struct.unpack("<I", ogg[40:44])[0]
    if (channels, rate) != (1, 22050):
        bad.append("theme.ogg: %d channels at %d Hz" % (channels, rate))
    last = ogg.rfind(b"OggS")
    granule = struct.unpack("<q", ogg[last + 6:last + 14])[0]
    if not 60 <= granule / 22050 <= 90:
        bad.append("theme.ogg: %.1f s long" % (granule / 22050))
line = [l for l in open(report) if l.startswith("mus/theme.ogg:")]
if not line:
    bad.append("no report line for the theme")
else:
    words = line[0].split()
    seam = float(words[words.index("seam") + 2].rstrip(","))
    largest = float(words[words.index("largest") + 2])
    # The step across the seam must look like any step inside the music.
    if seam > 0.25 * largest or seam > 0.02:
        bad.append("theme.ogg: seam step %.4f against %.4f inside" % (seam, largest))
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY

# A bad line is reported with its file and line number.
mkdir -p "$work/badsrc"
cp "$src/theme.txt" "$work/badsrc/"
printf 'sound snd/x.wav\nvoice wave=sine freq=H4\n' >"$work/badsrc/effects.txt"
if "$bin/vell-sound" "$work/badsrc" "$work/c" 2>"$work/err" >/dev/null; then
    fail "a bad note was accepted"
fi
grep -q 'effects.txt:2: bad frequency "H4"' "$work/err" || fail "message: $(cat "$work/err")"
printf 'sound snd/x.wav\nvoice wave=sine\n' >"$work/badsrc/effects.txt"
printf 'tempo 80\nmeter 3\ninstrument harp wave=pluck\nchord D D4\nbars D\nmelody harp D5:2 | D5:1\n' \
    >"$work/badsrc/theme.txt"
if "$bin/vell-sound" "$work/badsrc" "$work/c" 2>"$work/err" >/dev/null; then
    fail "a misplaced bar line was accepted"
fi
grep -q 'theme.txt:6: bar line at beat' "$work/err" || fail "message: $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "vell_sound: ok"
