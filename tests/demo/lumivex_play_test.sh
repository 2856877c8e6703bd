#!/usr/bin/env bash
# Scripted runs of the real program under a virtual X server (lumivex --play): a script opens a
# picture, moves to a point of it, clicks the zoom buttons with the real pointer and saves; the
# click shows on the screen; a script with an unknown target fails with its line on the error
# stream; a script that would click outside the program's windows is stopped before the press;
# Escape stops a run. A save that can't keep a picture's transparency says so.
set -euo pipefail
exe=$(realpath "$1")
photo=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"

# Runs a script; sets status and leaves the error stream in $work/stderr.
play() {
    status=0
    timeout 60 "$exe" --play "$1" 2>"$work/stderr" || status=$?
}

script() { # name, lines...
    local file=$work/$1.dsc
    shift
    printf '[Info]\nTitle=Test\n[Script]\n' >"$file"
    printf '%s\n' "$@" >>"$file"
    echo "$file"
}

# Open, move, click both zoom buttons, save.
play "$(script save "ImageOpen \"$photo\"" 'MouseSpeed 20' 'MouseMove Image, 40, 30' \
    'MouseClick ZoomIn' 'MouseClick ZoomOut' "ImageSaveAs \"$work/out.jpg\"")"
[[ $status -eq 0 ]] || fail "the saving script ended with $status: $(cat "$work/stderr")"
[[ -s $work/out.jpg ]] || fail "IMAGESAVEAS wrote no file"
identify "$work/out.jpg" | grep -q 'JPEG 240x180' || fail "the saved file is not the picture"
grep -q 'note:' "$work/stderr" && fail "a save that lost nothing noted: $(cat "$work/stderr")"

# A half transparent picture: a PNG keeps its transparency, a JPEG can't, and says so.
convert -size 40x30 'xc:rgba(255,0,0,0.5)' "PNG32:$work/clear.png"
play "$(script clear "ImageOpen \"$work/clear.png\"" "ImageSaveAs \"$work/clear-out.png\"" \
    "ImageSaveAs \"$work/clear-out.jpg\"")"
[[ $status -eq 0 ]] || fail "the transparent picture's script ended with $status"
identify -format '%A' "$work/clear-out.png" | grep -qi 'blend\|true' ||
    fail "the PNG lost its transparency"
[[ $(grep -c 'note:' "$work/stderr") -eq 1 ]] &&
    grep -q "note: $work/clear-out.jpg: JPEG keeps no transparency" "$work/stderr" ||
    fail "the JPEG save said nothing of its transparency: $(cat "$work/stderr")"

# The click is real: the screen with the picture zoomed in differs from the one without. Each
# run saves a marker when it is where the screen is to be looked at, then waits for Escape.
shot() { # name, lines before the marker
    local name=$1
    shift
    rm -f "$work/marker.png"
    timeout 60 "$exe" --play "$(script "$name" "ImageOpen \"$photo\"" 'MouseSpeed 20' "$@" \
        'MouseMove Image, 5, 5' "ImageSaveAs \"$work/marker.png\"" 'Pause 60')" \
        2>"$work/stderr" &
    pid=$!
    for _ in $(seq 200); do
        [[ -s $work/marker.png ]] && break
        sleep 0.1
    done
    [[ -s $work/marker.png ]] || fail "the $name run did not reach its marker"
    sleep 0.5
    import -window root "$work/$name.png"
    window=$(xdotool search --onlyvisible --name 'Lumivex' | head -1)
    xdotool windowfocus --sync "$window" key Escape
    status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 2 ]] || fail "Escape ended the $name run with $status, not 2"
}
shot plain
shot zoomed 'MouseClick ZoomIn' 'MouseClick ZoomIn'
difference=$(compare -metric AE "$work/plain.png" "$work/zoomed.png" null: 2>&1 || true)
[[ ${difference%% *} -gt 10000 ]] || fail "clicking Zoom In changed nothing on the screen"

# An unknown target: status 1, the line on the error stream.
play "$(script unknown 'MouseMove NoSuchButton')"
[[ $status -eq 1 ]] || fail "an unknown target ended with $status"
grep -q 'line 1: Invalid arguments' "$work/stderr" || fail "no error line: $(cat "$work/stderr")"
grep -q 'MouseMove NoSuchButton' "$work/stderr" || fail "the script line was not shown"

# A click outside the program's windows: refused before the press. A listener on the empty
# screen hears presses there (checked with one of its own first).
xev -root -event button >"$work/presses" &
listener=$!
sleep 0.5
xdotool mousemove 3 3 click 1
sleep 0.3
grep -q ButtonPress "$work/presses" || fail "the listener hears no press on the empty screen"
: >"$work/presses"
play "$(script outside 'MouseMove 3, 3' 'MouseDown' 'MouseUp')"
sleep 0.3
kill "$listener"
[[ $status -eq 1 ]] || fail "a click outside ended with $status"
grep -q 'outside the program' "$work/stderr" || fail "no reason given: $(cat "$work/stderr")"
if grep -q ButtonPress "$work/presses"; then fail "the script pressed a button outside"; fi
exit 0
