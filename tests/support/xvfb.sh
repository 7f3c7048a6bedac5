# xvfb.sh: a virtual X display for the shell checks and scripts, picked
# without races. Source it, then:
#
#   xvfb_start [SCREEN]   starts Xvfb (screen WxHxD, default 1024x768x24) on a
#                         display number the server chooses itself
#                         (-displayfd), waits until it answers (up to
#                         XVFB_WAIT seconds, default 60), exports DISPLAY and
#                         sets xvfb_pid; returns 1 when no server came up
#   xvfb_stop             ends that server and waits for it
#   xvfb_session          a temporary folder $work and an exit trap that ends
#                         the game in $game_pid, the server and the folder
#
# The server takes the first free display and holds its lock before it
# reports the number, so two checks starting at once never share a display.
#
# The server runs with -noreset. Without it, an X server resets itself each
# time its last client disconnects, and drops connections that arrive while
# it does. SDL 1.2 opens the display, closes it and opens it again when its
# video starts, so a program alone on the server (after our own xdpyinfo
# probe has gone) failed now and then with "Couldn't open X11 display"; a
# loop of that open, close and open lost one start in four.

xvfb_pid=""

xvfb_start() {
    local screen=${1:-1024x768x24} numfile n="" tries
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    tries=$(( ${XVFB_WAIT:-60} * 10 ))
    for _ in $(seq "$tries"); do
        # The number is written with its newline once the server listens.
        if read -r n <"$numfile" && [ -n "$n" ]; then break; fi
        n=""
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$numfile"
    if [ -z "$n" ]; then
        xvfb_stop
        return 1
    fi
    export DISPLAY=":$n"
    for _ in $(seq "$tries"); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    xvfb_stop
    return 1
}

xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=""
    return 0
}


# xvfb_session: a fresh temporary folder in $work and an exit trap that ends
# the game whose process id the script keeps in $game_pid, stops the server
# and removes the folder.
xvfb_session() {
    work=$(mktemp -d)
    game_pid=""
    trap xvfb_session_end EXIT
}

xvfb_session_end() {
    if [ -n "$game_pid" ]; then
        kill "$game_pid" 2>/dev/null
        wait "$game_pid" 2>/dev/null
    fi
    xvfb_stop
    rm -rf "$work"
}

# xvfb_game ARG...: starts $bin/vell-castle in an 800x600 window on the
# server, its home and data folder in $work (its output in $work/stdout and
# $work/stderr), keeps its process id in $game_pid and waits for its window;
# 1 when no window came within a minute.
xvfb_game() {
    (cd "$bin" && HOME=$work XDG_DATA_HOME=$work/data SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        exec ./vell-castle -w -geom 800x600 "$@") >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    timeout 60 xdotool search --sync --name '^Vell Castle$' >/dev/null
}

# xvfb_wait_title: waits until the splash has gone and the title menu's sky
# is lit (at most 30 s).
xvfb_wait_title() {
    local sky
    for _ in $(seq 60); do
        sleep 0.5
        import -window root "$work/menu.png" 2>/dev/null || continue
        sky=$(convert "$work/menu.png" -crop 800x20+0+0 -format '%[fx:mean]' info: 2>/dev/null || echo 0)
        awk -v s="$sky" 'BEGIN { exit !(s > 0.05) }' && return 0
    done
    return 1
}

# xvfb_new_game_like PNG: clicks New Game on the title menu until the board
# shows as it does in PNG (vell-play's shot of the same seed's first board);
# 1 after twenty tries, with the last frame in $work/game.png and its
# difference in $diff.
xvfb_new_game_like() {
    for _ in $(seq 20); do
        # Over the button first, so that it takes the press as a click.
        xdotool mousemove 200 200 2>/dev/null
        sleep 0.3
        xdotool click 1 2>/dev/null
        sleep 1
        import -window root "$work/game.png" 2>/dev/null || continue
        diff=$(compare -metric AE -crop 392x392+55+103 "$work/game.png" "$1" null: 2>&1)
        [ "${diff%% *}" = "0" ] && return 0
    done
    return 1
}
