#!/usr/bin/env bash
# Scripted runs of the real program under a virtual X server (lumivex --play): a script opens a
# picture, moves to a point of it, clicks the zoom buttons with the real pointer and saves; the
# click shows on the screen; a quick played drag of the scratch eraser leaves no piece of a
# scratch; a script with an unknown target fails with its line of the file on the error stream;
# a script that would click outside the program's windows is stopped before the press; a run
# whose pointer does not land where it was sent fails; a run whose pointer another client moves,
# Escape, the window's close box and SIGTERM stop a run (status 2); a path with a control
# character names no file; files that are no scripts are refused; UTF-16 scripts and UTF-8 ones
# without the byte order mark play with their texts read right; a save that can't keep a
# picture's transparency says so.
set -euo pipefail
exe=$(realpath "$1")
photo=$(realpath "$2")

support=$(dirname "$(realpath "$0")")/../support
source "$support/xvfb_session.sh"

# Open, move, click both zoom buttons, save.
play "$(script save "ImageOpen \"$photo\"" 'MouseSpeed 20' 'MouseMove Image, 40, 30' \
    'MouseClick ZoomIn' 'MouseClick ZoomOut' "ImageSaveAs \"$work/out.jpg\"")"
[[ $status -eq 0 ]] || fail "the saving script ended with $status: $(cat "$work/stderr")"
[[ -s $work/out.jpg ]] || fail "IMAGESAVEAS wrote no file"
identify "$work/out.jpg" | grep -q 'JPEG 240x180' || fail "the saved file is not the picture"
grep -q 'note:' "$work/stderr" && fail "a save that lost nothing noted: $(cat "$work/stderr")"

# A quick played drag of the scratch eraser along a scratch leaves no piece of it: the pointer
# reports only now and then, and the stamps go along its way in between, as in a drawn stroke.
convert -size 180x240 gradient:'rgb(80,110,140)-rgb(140,170,200)' -rotate 90 \
    -fill 'rgb(15,15,15)' -draw 'rectangle 0,90 239,91' "$work/scratch.png"
play "$(script scratch "ImageOpen \"$work/scratch.png\"" 'MouseSpeed 200' 'MouseClick ScratchEraser' \
    'ScratchEraserTrialMode 0' 'ScratchEraserSize 10' 'MouseMove Image, 20, 90' 'MouseDown' \
    'MouseMove Image, 220, 90' 'MouseUp' "ImageSaveAs \"$work/scratch-out.png\"")"
[[ $status -eq 0 ]] || fail "the scratch script ended with $status: $(cat "$work/stderr")"
darkest=$(convert "$work/scratch-out.png" -crop 181x2+30+90 +repage -colorspace Gray \
    -format '%[fx:int(255*minima)]' info:)
[[ $darkest -gt 50 ]] || fail "the played drag left pieces of the scratch (darkest $darkest)"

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

# An unknown target: status 1, the line on the error stream with its number in the file (line 2
# of the Script section, which drops empty lines and comments).
play "$(script unknown 'Pause 0' '' '; comment' 'MouseMove NoSuchButton')"
[[ $status -eq 1 ]] || fail "an unknown target ended with $status"
grep -q 'line 7: Invalid arguments' "$work/stderr" || fail "no error line: $(cat "$work/stderr")"
grep -q 'MouseMove NoSuchButton' "$work/stderr" || fail "the script line was not shown"

# A control character in a path names no file: "nul<NUL>x.png" would write "nul".
for command in ImageOpen ImageSaveAs; do
    file=$work/$command.dsc
    printf '[Script]\nImageOpen "%s"\n%s "%s/nul\0x.png"\n' "$photo" "$command" "$work" >"$file"
    play "$file"
    [[ $status -eq 1 ]] || fail "$command with a NUL in its path ended with $status"
    grep -q 'line 3: Cannot .*control character' "$work/stderr" ||
        fail "$command: no reason given: $(cat "$work/stderr")"
    [[ ! -e $work/nul ]] || fail "$command wrote $work/nul"
done

# Files that are no scripts are refused with the reason, not "played" doing nothing.
convert "$photo" "$work/photo.jpg"
printf 'Dear Ann,\nthe [Script] is attached.\n' >"$work/letter.txt"
printf '[Script]\nImageOpen "%s"\n' "$photo" | iconv -f UTF-8 -t UTF-16LE >"$work/nomark.dsc"
for file in photo.jpg letter.txt nomark.dsc; do
    play "$work/$file"
    [[ $status -eq 1 ]] || fail "$file ended with $status"
    grep -q 'no \[Script\] section' "$work/stderr" || fail "$file: no reason: $(cat "$work/stderr")"
done
{
    printf '[Script]\n'
    head -c 4200000 /dev/zero | tr '\0' ';'
} >"$work/huge.dsc"
play "$work/huge.dsc"
[[ $status -eq 1 ]] || fail "a script of 4.2 MB ended with $status"
grep -q 'larger than 4 MB' "$work/stderr" || fail "huge: no reason given: $(cat "$work/stderr")"

# Runs a script in the background up to its marker (it saves $work/marker.png there, then
# waits); sets pid and window.
start_to_marker() {
    rm -f "$work/marker.png"
    "$exe" --play "$1" 2>"$work/stderr" &
    pid=$!
    for _ in $(seq 200); do
        [[ -s $work/marker.png ]] && break
        sleep 0.1
    done
    [[ -s $work/marker.png ]] || fail "$1 did not reach its marker: $(cat "$work/stderr")"
    # The title holds the script's, which xdotool reads only in a UTF-8 locale.
    window=$(LC_ALL=C.UTF-8 xdotool search --onlyvisible --name 'Lumivex' | head -1)
}
# Waits for the run in the background to end after $1; sets status.
await_end() {
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the run went on after $1"
    status=0
    wait "$pid" || status=$?
    pid=
}

# UTF-16 scripts with the byte order mark (as editors elsewhere save "Unicode") and UTF-8 ones
# without it play, their texts read right: the window's title has the script's "Café". SIGTERM
# stops each run before its end: status 2.
lines=$(printf '[Info]\r\nTitle=Café\r\n[Script]\r\nImageOpen "%s"\r\nImageSaveAs "%s"\r\n%s\r\n%s' \
    "$photo" "$work/marker.png" 'Pause 60' "ImageSaveAs \"$work/never.png\"")
printf '%s' "$lines" >"$work/utf8.dsc"
{
    printf '\xff\xfe'
    printf '%s' "$lines" | iconv -f UTF-8 -t UTF-16LE
} >"$work/utf16le.dsc"
{
    printf '\xfe\xff'
    printf '%s' "$lines" | iconv -f UTF-8 -t UTF-16BE
} >"$work/utf16be.dsc"
for encoding in utf8 utf16le utf16be; do
    start_to_marker "$work/$encoding.dsc"
    title=$(LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME)
    [[ $title == *Café* ]] || fail "$encoding: the title is $title"
    kill -TERM "$pid"
    await_end SIGTERM
    [[ $status -eq 2 ]] || fail "SIGTERM ended the $encoding run with $status, not 2"
done

# The window's close box stops the run too.
start_to_marker "$work/utf8.dsc"
"$support/close_window.py" "$window"
await_end "the window was closed"
[[ $status -eq 2 ]] || fail "closing the window ended the run with $status, not 2"
[[ ! -e $work/never.png ]] || fail "a stopped run went on"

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

# Another client takes the pointer during a slow move: the run is stopped (status 2) with the
# reason, never played on to "complete".
rm -f "$work/taken.png"
timeout 60 "$exe" --play "$(script taken 'MouseTo 20, 20' 'MouseSpeed 1' 'MouseMove 620, 420' \
    "ImageSaveAs \"$work/taken.png\"")" 2>"$work/stderr" &
pid=$!
# Once the pointer is on its way, a hand moves it (twice, should a step overwrite the first).
for _ in $(seq 200); do
    eval "$(xdotool getmouselocation --shell)"
    [[ $X -gt 25 && $X -lt 600 ]] && break
    sleep 0.05
done
[[ $X -gt 25 && $X -lt 600 ]] || fail "the slow move did not start: $(cat "$work/stderr")"
xdotool mousemove 5 700
sleep 0.2
xdotool mousemove 8 690
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 2 ]] || fail "a run whose pointer was taken ended with $status: $(cat "$work/stderr")"
grep -q 'pointer was moved during the demonstration' "$work/stderr" ||
    fail "no reason given: $(cat "$work/stderr")"
[[ ! -e $work/taken.png ]] || fail "the run went on after the pointer was taken"

# A window system that puts the pointer elsewhere (here another client holds it in a corner):
# the first move does not land, the run fails (status 1) before any click, and says why.
rm -f "$work/ready"
"$support/confine_pointer.py" "$work/ready" &
holder=$!
for _ in $(seq 100); do
    [[ -s $work/ready ]] && break
    sleep 0.05
done
[[ -s $work/ready ]] || fail "the pointer could not be held"
play "$(script held "ImageOpen \"$photo\"" 'MouseMove Image, 40, 30' 'MouseClick ZoomIn' \
    "ImageSaveAs \"$work/held.png\"")"
kill "$holder"
wait "$holder" || true
[[ $status -eq 1 ]] || fail "a run whose pointer did not land ended with $status: $(cat "$work/stderr")"
grep -q 'did not go where the demonstration sent it' "$work/stderr" ||
    fail "no reason given: $(cat "$work/stderr")"
[[ ! -e $work/held.png ]] || fail "the run went on after the pointer missed"

# A Wayland session with an X display (the Wayland socket missing here): the program goes
# through XWayland and a script plays to its end.
status=0
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=lumivex-no-such-socket timeout 60 "$exe" --play \
    "$(script wayland "ImageOpen \"$photo\"" 'MouseMove Image, 20, 20' 'MouseClick ZoomIn' \
        "ImageSaveAs \"$work/wayland.png\"")" 2>"$work/stderr" || status=$?
[[ $status -eq 0 ]] || fail "in a Wayland session the script ended with $status: $(cat "$work/stderr")"
[[ -s $work/wayland.png ]] || fail "in a Wayland session the script saved nothing"

# No graphical session at all: one line says so, status 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$exe" "$photo" \
    2>"$work/stderr" || status=$?
[[ $status -eq 1 ]] || fail "without a display the program ended with $status"
[[ $(wc -l <"$work/stderr") -eq 1 ]] && grep -q 'graphical session' "$work/stderr" ||
    fail "without a display it said: $(cat "$work/stderr")"
exit 0
