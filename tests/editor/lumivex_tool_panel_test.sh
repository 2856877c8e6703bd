#!/usr/bin/env bash
# The tool panel of the real program under a virtual X server: it starts docked on the right;
# dragged by its title to the left side it docks there, and after a restart it is still there
# (the panel's 47-byte state record in the settings file).
set -euo pipefail
exe=$(realpath "$1")

source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"
settings=$XDG_CONFIG_HOME/$(basename "$exe")/$(basename "$exe").cfg

start() {
    "$exe" &
    pid=$!
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Lumivex$' 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "the main window did not appear"
    xdotool windowfocus --sync "$window"
    close_startup_browser
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

quit() {
    xdotool key --clearmodifiers ctrl+q
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
    wait "$pid" || fail "the program exited with an error"
    pid=
}

# The dock side of the panel's record: size 47, visible, not floating, 16 bytes for a floating
# panel, then the side (2 left, 3 right).
side() {
    local hex record
    hex=$(od -An -tx1 -v "$settings" | tr -d ' \n')
    record=$(grep -o "2f00000001\(00\)\{17\}0[0-3]" <<<"$hex" | head -1)
    [[ -n "$record" ]] || fail "no panel record in the settings: $hex"
    echo "${record: -1}"
}

start
quit
[[ $(side) == 3 ]] || fail "the panel did not start on the right"

# Drag the panel's title (top of the panel, right of the picture) over the picture's left edge.
start
title_x=$((X + WIDTH - 120))
title_y=$((Y + 70))
xdotool mousemove --sync "$title_x" "$title_y"
xdotool mousedown 1
for step in $(seq 1 20); do
    xdotool mousemove --sync $((title_x - step * (WIDTH - 160) / 20)) $((title_y + step * 10))
    sleep 0.02
done
sleep 0.3
xdotool mouseup 1
sleep 0.5
quit
[[ $(side) == 2 ]] || fail "the panel was not moved to the left"

start
quit
[[ $(side) == 2 ]] || fail "the panel did not come back on the left"
