#!/usr/bin/env bash
# The real program under a virtual X server: its window appears with its menus, the language
# is switched from the keyboard, it quits from its File menu and writes the settings file;
# started again it comes back where it was, in the chosen language.
set -euo pipefail
exe=$(realpath "$1")

source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"
settings=$XDG_CONFIG_HOME/$(basename "$exe")/$(basename "$exe").cfg

start() {
    "$exe" &
    pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Lumivex$' 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "the main window did not appear"
    xdotool windowfocus --sync "$window"
    close_startup_browser
    sleep 0.3
}

# Counts the windows mapped on the screen (menus are windows of their own).
mapped_windows() { xwininfo -root -children | grep -c -E '^\s+0x[0-9a-f]+ ' || true; }
key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}

quit_with() { # menu mnemonic, exit mnemonic
    key "alt+$1"
    key "$2"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not quit from its File menu"
    wait "$pid" || fail "the program exited with an error"
    pid=
}

hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }

# First start: no settings file yet.
start
before=$(mapped_windows)
key alt+f
[[ $(mapped_windows) -gt $before ]] || fail "the File menu did not open"
key Escape
key Escape

# View > Language > Deutsch, from the keyboard.
key alt+v
key l
key Down
key Return
xdotool windowmove --sync "$window" 100 80
xdotool windowsize --sync "$window" 700 500
sleep 0.3
quit_with d b # "&Datei" > "&Beenden": the menus now speak German

[[ -f "$settings" ]] || fail "no settings file at $settings"
main_node=d5010d10ffd7f67a8b61d941882e419d500df28b
placement=55020e2c2c000000000000000100000000000000000000000000000000000000
placement+=6400000050000000200300004402000055010504
hex "$settings" | grep -q "${main_node}${placement}07040000" ||
    fail "the settings file lacks the German language and the placement: $(hex "$settings")"

# Second start: placement and language come back.
start
geometry=$(xdotool getwindowgeometry "$window")
grep -q 'Position: 100,80' <<<"$geometry" || fail "position not restored: $geometry"
grep -q 'Geometry: 700x500' <<<"$geometry" || fail "size not restored: $geometry"
quit_with d b
hex "$settings" | grep -q "55010504070400" || fail "the language was not kept"
