#!/bin/bash
# Screenshots: runs the real game in a virtual X display (Xvfb) and saves
# the studio splash and the title menu as PNG images, then the play screen
# through vell-play.
#
#   scripts/screenshots.sh [BIN_DIR] [OUT_DIR]
#
# BIN_DIR holds vell-castle and data.wad (default: build/bin); OUT_DIR
# defaults to docs/screenshots. Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
out=${2:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is not installed" >&2; exit 1; }
done
[ -x "$bin/vell-castle" ] && [ -f "$bin/data.wad" ] || {
    echo "screenshots: $bin needs vell-castle and data.wad (build first)" >&2
    exit 1
}

# shellcheck source=../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
work=$(mktemp -d)
game_pid=""
cleanup() {
    # The game first (it quits on SIGTERM), then its display.
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
xvfb_start 800x600x24 || { echo "screenshots: Xvfb did not start" >&2; exit 1; }

# The game keeps its files under HOME: give it an empty one.
(cd "$bin" && HOME=$work SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec ./vell-castle -w -geom 800x600) &
game_pid=$!
timeout 60 xdotool search --sync --name '^Vell Castle$' >/dev/null

# The splash: blocks landed, wordmark up, holding still (2.4 s to 3.6 s).
sleep 2.5
import -window root "$out/splash.png"
# The title menu: the splash ends at 4.2 s; its entrance takes under a
# second. The pointer rests on Daily Castle, which shows its hover face.
sleep 3.5
xdotool mousemove 200 257
sleep 0.5
import -window root "$out/title-menu.png"

echo "screenshots: $out/splash.png $out/title-menu.png"

# The play screen, through vell-play (the same engine, headless, on a
# virtual clock): a selection, and a word crumbling with its score.
sed "s#@OUT#$out#g" "$root/scripts/screenshots-play.play" |
    "$bin/vell-play" --wad "$bin/data.wad" --seed 5 >/dev/null
echo "screenshots: $out/play-selection.png $out/play-crumble.png $out/play-word-rejected.png $out/in-game-menu.png $out/play-typed-path.png $out/play-coach.png $out/play-coach-weak.png $out/play-words.png"

# The other screens, from prepared games: a castle about to complete, a game
# whose four bars end it, a high-score table with three names, and the
# credits.
data="$work/screens"
mkdir -p "$data/vell-castle"
printf 'pref-hints=false\n' > "$data/vell-castle/vm.cnf"
printf '0=ann,30000,0\n1=bea,20000,1\n2=cid,9000,0\n' > "$data/vell-castle/highscores.cnf"
printf 'score 9940\nstage 9\nrow 0 CXXXXXXXXX\nrow 1 AXXXXXXXXX\nrow 2 TXXXXXXXXX\nword castles 420 0 8\n' |
    "$bin/vell-save" write "$work/castle.save"
printf 'score 23540\ncastle 2\nstage 3\nbars 4\nword quickest 1260 0 3\nword strangers 2100 1 5\nword cat 60 2 1\n' |
    "$bin/vell-save" write "$work/end.save"
# Statistics of 29 games before the one that ends above, and a board with
# each signal that must not rest on colour alone: the key and scrambler
# glows, the three slidey stages and the six bonus badges.
{
    printf 'stats-games=41\nstats-words=1304\nstats-best-game=31400\nstats-best-word=quarrelsome\n'
    printf 'stats-best-word-score=2340\nstats-total=512600\nstats-longest=quarrelsome\nstats-castles=37\n'
    printf 'stats-recent-count=29\n'
    for i in $(seq 0 28); do printf 'stats-recent-%02d=%d\n' "$i" $(( (i * 7919 % 23000) + 2400 )); done
} > "$data/vell-castle/stats.cnf"
{
    printf 'row 4 ZZESZTONZZ\ncode 2 4 0105\ncode 3 4 0213\ncode 5 4 0034\ncode 6 4 004f\ncode 7 4 008e\n'
    printf 'row 6 ZAERITSZZZ\ncode 1 6 0401\ncode 2 6 0805\ncode 3 6 1012\ncode 4 6 2009\ncode 5 6 4014\ncode 6 6 8013\n'
} | "$bin/vell-save" write "$work/signals.save"
sed "s#@OUT#$out#g; s#@CASTLE#$work/castle.save#g; s#@END#$work/end.save#g; s#@SIGNALS#$work/signals.save#g" \
    "$root/scripts/screenshots-screens.play" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$data" --seed 4 >/dev/null
echo "screenshots: castle-complete game-over statistics high-score-entry help options high-scores credits board-signals"
# The board's signals as players with each of the three common colour
# blindnesses see them (the Machado 2009 matrices, in linear RGB).
signals_seen() {  # NAME MATRIX
    convert "$out/board-signals.png" -crop 440x440+30+80 +repage -colorspace RGB -color-matrix "$2" \
        -colorspace sRGB "$work/signals-$1.png"
}
signals_seen protanopia '0.152286 1.052583 -0.204868 0.114503 0.786281 0.099216 -0.003882 -0.048116 1.051998'
signals_seen deuteranopia '0.367322 0.860646 -0.227968 0.280085 0.672501 0.047413 -0.011820 0.042940 0.968881'
signals_seen tritanopia '1.255528 -0.076749 -0.178779 -0.078411 0.930809 0.147602 0.004733 0.691367 0.303900'
convert "$work/signals-protanopia.png" "$work/signals-deuteranopia.png" "$work/signals-tritanopia.png" +append \
    "$out/board-signals-colour-blind.png"
echo "screenshots: board-signals-colour-blind"

# The online scores, from a score service of our own on a free loopback
# port: two players sign in one after the other and play two words each
# (the first signs off at its end, so its words stay in the best table).
"$bin/vell-scored" --listen 127.0.0.1:0 --db "$work/scores.db" --wad "$bin/data.wad" >"$work/scored.log" 2>&1 &
scored_pid=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/scored.log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "screenshots: vell-scored did not start" >&2; kill "$scored_pid"; exit 1; }
online() {  # NAME-KEYS SHOTS SEED
    mkdir -p "$work/online-$3/vell-castle"
    printf 'pref-hints=false\n' > "$work/online-$3/vell-castle/vm.cnf"
    sed "s#@OUT#$out#g; s#@NAME#$1#; s|@SHOTS|$2|g" "$root/scripts/screenshots-online.play" |
        VELL_TNET_URL="http://127.0.0.1:$port/tnet/vell.cgi" \
        "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/online-$3" --seed "$3" >/dev/null
}
online 'key b\nkey e\nkey a' '#' 7
online 'key a\nkey n\nkey n' shot 3
# The daily castle: a practice game (of tomorrow, which the service does
# not count yet).
mkdir -p "$work/daily-practice/vell-castle"
printf 'pref-hints=false\n' > "$work/daily-practice/vell-castle/vm.cnf"
sed "s#@OUT#$out#g; s#@DAY#$(date -u -d tomorrow +%Y-%m-%d)#" "$root/scripts/screenshots-daily-practice.play" |
    VELL_TNET_URL="http://127.0.0.1:$port/tnet/vell.cgi" \
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/daily-practice" --seed 2 >/dev/null
kill "$scored_pid"
wait "$scored_pid" 2>/dev/null || true
echo "screenshots: online-signed-in online-compact online-tables daily-castle-practice"

# The daily castle asked for while a saved game waits, and the day's game.
mkdir -p "$work/daily/vell-castle"
printf 'pref-hints=false\n' > "$work/daily/vell-castle/vm.cnf"
printf 'score 4200\ncastle 1\n' | "$bin/vell-save" write "$work/daily/vell-castle/vm.save"
sed "s#@OUT#$out#g" "$root/scripts/screenshots-daily.play" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/daily" --seed 2 >/dev/null
echo "screenshots: daily-castle-replace daily-castle"
