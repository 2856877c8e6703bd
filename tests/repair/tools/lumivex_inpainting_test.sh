#!/usr/bin/env bash
# One-click inpainting in the real program under a virtual X server: a script opens a
# photograph, takes the inpainting brush and clicks on the picture with the real pointer; the
# test presses Enter to accept. The saved picture differs from the original only inside the
# brush's square, and Undo gives the original back.
set -euo pipefail
exe=$(realpath "$1")
photo=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/../../support/xvfb_session.sh"

convert "$photo" "$work/original.png"
cat >"$work/repair.dsc" <<SCRIPT
[Script]
ImageOpen "$work/original.png"
Inpainting
MouseSpeed 20
MouseMove Image, 120, 90
MouseClick
SetMinWindowSize 1200, 950
Pause 3
Undo
ImageSaveAs "$work/undone.png"
Redo
ImageSaveAs "$work/repaired.png"
SCRIPT

timeout 60 "$exe" --play "$work/repair.dsc" 2>"$work/stderr" &
pid=$!
# The window grows once the click is done. (A save can't be the sign: it keeps the candidate
# shown, as OK does.) While the candidates are browsed the script's Undo does nothing, so only
# an accepted candidate is undone before the save.
press_key_when_window_grows 20 Return || fail "the click did not happen: $(cat "$work/stderr")"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "the run ended with $status: $(cat "$work/stderr")"

# The brush of 25 at (120, 90) covers the square from (107, 77), 25 pixels wide.
changed=$(convert "$work/original.png" "$work/repaired.png" -compose difference -composite \
    -threshold 0 -format '%@' info:)
[[ $changed =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "nothing was repaired ($changed)"
read -r w h x y <<<"${BASH_REMATCH[*]:1}"
((x >= 107 && y >= 77 && x + w <= 132 && y + h <= 102)) ||
    fail "the change ($changed) reaches beyond the brush"
undone=$(compare -metric AE "$work/original.png" "$work/undone.png" null: 2>&1 || true)
[[ ${undone%% *} == 0 ]] || fail "Enter did not accept: Undo left $undone pixels changed"
