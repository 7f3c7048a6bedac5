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
