#!/usr/bin/env bash
# Makes the screenshots of the help pages (data/Help/images/*.png) with the built program itself,
# on a virtual X server, the same way on every run:
#
#     scripts/make-help-screenshots.sh [OUT_DIR]      # default: data/Help/images
#
# Needs the built program (build/bin, or the folder named by LUMIVEX_BIN_DIR, with its Images
# folder beside it), Xvfb (xvfb-run), xdotool and ImageMagick (import, convert), all of them in
# scripts/packages.txt. Every run of the program gets a fresh settings folder and the English
# texts. The pictures of the tools come from small demonstration scripts played with
# `lumivex --play`: each script brings the program to the moment wanted, saves a marker file
# and pauses; the screenshot is taken then and the run stopped with Escape. The main window, the
# demonstration browser and the demo editor come from a normal start of the program.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${LUMIVEX_UNDER_XVFB:-}" ]]; then
    exec env LUMIVEX_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

bin=${LUMIVEX_BIN_DIR:-$root/build/bin}
lumivex=$bin/lumivex
images=$bin/Images
out=$(realpath -m "${1:-$root/data/Help/images}")
# Pictures wider than this are scaled down; a PNG above the size limit gets a palette.
max_width=700
max_bytes=150000

fail() {
    echo "make-help-screenshots: $*" >&2
    exit 1
}

[[ -x "$lumivex" ]] || fail "$lumivex is missing: build the program first (scripts/build.sh build)"
[[ -f "$images/Beach.jpg" ]] || fail "$images holds no demonstration pictures"
for tool in xdotool import convert od; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages.txt)"
done

work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n "$pid" ]]; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_STYLE_OVERRIDE=Fusion
unset LANGUAGE QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
    QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$out"

# The first visible window whose name matches the pattern, or nothing.
window_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true
}

# Waits up to $1 seconds for a visible window whose name matches $2 and prints its id.
wait_window() {
    local seconds=$1 pattern=$2 id=
    for ((i = 0; i < seconds * 10; i++)); do
        id=$(window_named "$pattern")
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to $1 seconds until no visible window's name matches $2.
wait_window_gone() {
    local seconds=$1 pattern=$2
    for ((i = 0; i < seconds * 10; i++)); do
        [[ -z "$(window_named "$pattern")" ]] && return 0
        sleep 0.1
    done
    return 1
}

# Sets X, Y, WIDTH and HEIGHT to the window's place on the screen.
X=0 Y=0 WIDTH=0 HEIGHT=0
window_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

# Copies the window's part of the screen into the file $2.
grab_window() {
    window_geometry "$1"
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# Ends the program started last: waits for it (it is ending by itself or was asked to), and
# kills it when it takes longer than 15 seconds. Sets STATUS to its exit status ("killed" then).
end_program() {
    STATUS=killed
    for ((i = 0; i < 150; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && STATUS=0 || STATUS=$?
            pid=
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# The grey values (0-255) of row $2 of the picture $1, one a line.
row_values() {
    convert "$1" -crop "x1+0+$2" +repage -colorspace Gray -depth 8 gray:- | od -An -tu1 -v |
        tr -s ' ' '\n' | sed '/^$/d'
}

# The grey values of column $2 of the picture $1, one a line.
column_values() {
    convert "$1" -crop "1x+$2+0" +repage -colorspace Gray -depth 8 gray:- | od -An -tu1 -v |
        tr -s ' ' '\n' | sed '/^$/d'
}

# Finds the picture view in a main window grab: VIEW_TOP and VIEW_BOTTOM, its first and last
# rows, and VIEW_RIGHT, its last column. The view's background is grey 64; a picture shown
# fitted leaves a band of it above and below (or left and right of) the picture, so the first
# and last such pixels of the window's third column are the view's top and bottom, and the last
# one of the row just below the top is its right edge.
find_view() {
    VIEW_TOP=$(column_values "$1" 2 | grep -n -m1 -x 64 | cut -d: -f1) ||
        fail "no picture view in $1"
    VIEW_TOP=$((VIEW_TOP - 1))
    VIEW_BOTTOM=$(column_values "$1" 2 | grep -n -x 64 | tail -1 | cut -d: -f1)
    VIEW_BOTTOM=$((VIEW_BOTTOM - 1))
    VIEW_RIGHT=$(row_values "$1" $((VIEW_TOP + 2)) | grep -n -x 64 | tail -1 | cut -d: -f1)
    [[ -n "$VIEW_RIGHT" ]] || fail "no picture view in $1"
    VIEW_RIGHT=$((VIEW_RIGHT - 1))
}

# Writes the picture $1 to $2 as a PNG of at most max_width pixels across and max_bytes bytes,
# without time stamps, so that the same screenshot gives the same file: in full colour when that
# is small enough, else with a palette of 256 colours, scaled down further while still too large.
save_png() {
    local source=$1 target=$2 width
    local options=(-strip -define "png:exclude-chunks=date,time" -define png:compression-level=9)
    width=$(identify -format '%w' "$source")
    ((width > max_width)) && width=$max_width
    convert "$source" -resize "${width}x>" "${options[@]}" "PNG24:$target"
    while (($(stat -c %s "$target") > max_bytes)); do
        ((width >= 300)) || fail "$target stays above $max_bytes bytes"
        convert "$source" -resize "${width}x>" "${options[@]}" -dither FloydSteinberg -colors 256 \
            "PNG8:$target"
        width=$((width * 9 / 10))
    done
    echo "  $(basename "$target"): $(identify -format '%wx%h' "$target"), $(stat -c %s "$target") bytes"
}

# The picture view and the tool panel of a main window grab, without the menus and toolbar.
save_view() {
    local grab=$1 target=$2
    find_view "$grab"
    convert "$grab" -crop "x+0+$VIEW_TOP" +repage "$work/view.png"
    save_png "$work/view.png" "$target"
}

# The tool panel of a main window grab: right of the view, down to its last control.
save_panel() {
    local grab=$1 target=$2 bottom
    find_view "$grab"
    convert "$grab" -crop "x$((VIEW_BOTTOM - VIEW_TOP + 1))+$((VIEW_RIGHT + 1))+$VIEW_TOP" +repage \
        "$work/panel.png"
    # The panel's controls end where only its background is left below them.
    bottom=$(convert "$work/panel.png" -trim -format '%[fx:page.y+h]' info:)
    convert "$work/panel.png" -crop "x$((bottom + 12))+0+0" +repage "$work/panel-cut.png"
    save_png "$work/panel-cut.png" "$target"
}

# Plays a script made of the lines on standard input, after opening nothing, and grabs the main
# window into $work/NAME.png once the script has reached its end. The script is written here:
# a title of its own (to find the window), fast pointer moves, the lines, a marker save, and a
# long pause that Escape ends.
play_shot() {
    local name=$1 window
    local script=$work/$name.dsc marker=$work/$name-ready.bmp
    {
        printf '[Info]\nTitle=Shot %s\n[Script]\nMouseSpeed 40\n' "$name"
        cat
        printf 'ImageSaveAs "%s"\nPause 300\n' "$marker"
    } >"$script"
    rm -rf "$XDG_CONFIG_HOME"
    (cd "$bin" && exec "$lumivex" --play "$script") >"$work/$name.log" 2>&1 &
    pid=$!
    for ((i = 0; i < 900; i++)); do
        [[ -f "$marker" ]] && break
        kill -0 "$pid" 2>/dev/null || { cat "$work/$name.log" >&2; fail "the script $name ended early"; }
        sleep 0.1
    done
    [[ -f "$marker" ]] || fail "the script $name did not reach its end in 90 s"
    # The save returns before the window has painted the last moves.
    sleep 1.5
    window=$(window_named "Lumivex - Shot $name\$")
    [[ -n "$window" ]] || fail "no main window for $name"
    grab_window "$window" "$work/$name.png"
    xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
    end_program
    [[ "$STATUS" == 2 ]] || echo "  (the run $name ended with status $STATUS, not 2 as after Escape)" >&2
}

echo "Screenshots into $out"

# --- Scripted runs ------------------------------------------------------------------------------

# Inpainting: one click on a dust spot, then the next candidate; the outline stays on the spot.
play_shot inpainting <<'EOF'
ImageOpen "Beach.jpg"
Inpainting
InpaintingSize 30
MouseMove Image, 170, 95
MouseClick
MouseClick InpaintingNextButton
MouseMove Image, 172, 97
EOF
save_view "$work/inpainting.png" "$out/inpainting.png"
save_panel "$work/inpainting.png" "$out/panel-inpainting.png"

# Region repair: the bottle on the sand painted over with the brush, not yet repaired.
play_shot region-repair <<'EOF'
ImageOpen "Beach.jpg"
RegionRepair
RegionRepairLasso 0
RegionRepairSize 24
MouseMove Image, 458, 456
MouseDown
MouseMove Image, 466, 454
MouseMove Image, 476, 455
MouseMove Image, 486, 456
MouseUp
MouseMove Image, 520, 470
EOF
save_view "$work/region-repair.png" "$out/region-repair.png"
save_panel "$work/region-repair.png" "$out/panel-region-repair.png"

# Hand inpainting: the stain clicked, the pointer over clean stone, the disc filled from there.
play_shot hand-inpainting <<'EOF'
ImageOpen "StoneWall.jpg"
HandInpainting
HandInpaintingSize 44
MouseMove Image, 180, 341
MouseClick
MouseMove Image, 262, 350
MouseMove Image, 255, 341
EOF
save_view "$work/hand-inpainting.png" "$out/hand-inpainting.png"
save_panel "$work/hand-inpainting.png" "$out/panel-hand-inpainting.png"

# Scratch Eraser: the first film scratch gone, the brush on the second. The stroke goes down
# the scratch in steps of 6 pixels, so that its stamps fall on the same places in every run.
{
    printf '%s\n' 'ImageOpen "OldPhoto.jpg"' ScratchEraser 'ScratchEraserTrialMode 0' \
        'ScratchEraserBackgroundNoise 6' 'ScratchEraserSize 25' 'MouseMove Image, 232, 10' MouseDown
    for ((y = 16; y <= 590; y += 6)); do
        echo "MouseTo Image, 232, $y"
    done
    printf '%s\n' MouseUp 'MouseMove Image, 505, 300'
} >"$work/scratch-lines.txt"
play_shot scratch-eraser <"$work/scratch-lines.txt"
save_view "$work/scratch-eraser.png" "$out/scratch-eraser.png"
save_panel "$work/scratch-eraser.png" "$out/panel-scratch-eraser.png"

# Concealer with all its options.
play_shot concealer <<'EOF'
ImageOpen "Skin.jpg"
Concealer
ConcealerShowOptions
ConcealerNormalMode
ConcealerManualColorMode
ConcealerOpacity 255
ConcealerHardness 128
ConcealerSize 28
MouseMove Image, 455, 150
EOF
save_panel "$work/concealer.png" "$out/panel-concealer.png"

# Undo Brush with all its options.
play_shot undo-brush <<'EOF'
ImageOpen "Meadow.jpg"
UndoBrush
UndoBrushShowOptions
UndoBrushOpacity 255
UndoBrushHardness 192
UndoBrushSize 28
MouseMove Image, 208, 434
EOF
save_panel "$work/undo-brush.png" "$out/panel-undo-brush.png"

# Crop: a frame of 3:2 dragged across the picture.
play_shot crop <<'EOF'
ImageOpen "Beach.jpg"
Crop
CropRatio 3, 2
MouseMove Image, 90, 40
MouseDrag Image, 650, 520
EOF
save_view "$work/crop.png" "$out/crop.png"
save_panel "$work/crop.png" "$out/panel-crop.png"

# Resize.
play_shot resize <<'EOF'
ImageOpen "Beach.jpg"
Resize
ResizeProportional
MouseMove Image, 400, 300
EOF
save_panel "$work/resize.png" "$out/panel-resize.png"

# Rotation & Flip: the four buttons, then the options face with its preview (the lake scan
# lies on its side).
play_shot rotation <<'EOF'
ImageOpen "Lake.jpg"
Rotation
RotationHideOptions
MouseMove Image, 300, 400
EOF
save_panel "$work/rotation.png" "$out/panel-rotation.png"

play_shot rotation-options <<'EOF'
ImageOpen "Lake.jpg"
Rotation
RotationShowOptions
RotationRightOption
MouseMove Image, 300, 400
EOF
save_panel "$work/rotation-options.png" "$out/panel-rotation-options.png"

# Straightening: the picture shown turned with its grid, the part that stays framed.
play_shot straighten <<'EOF'
ImageOpen "Beach.jpg"
Rotation
RotationHideOptions
RotationAngle -4
MouseMove RotationAngleSlider
EOF
save_view "$work/straighten.png" "$out/straighten.png"

# Brightness & Contrast with its sliders moved.
play_shot brightness-contrast <<'EOF'
ImageOpen "Lake.jpg"
BrightnessContrast
BrightnessContrastShowOptions
BrightnessContrastBrightness 20
BrightnessContrastContrast 35
MouseMove Image, 300, 400
EOF
save_panel "$work/brightness-contrast.png" "$out/panel-brightness-contrast.png"

# --- A normal start ---------------------------------------------------------------------------

# The program opens a picture given on its command line and shows the demonstration browser
# (and, at a first start, the Getting Started page of the help).
rm -rf "$XDG_CONFIG_HOME"
(cd "$bin" && exec "$lumivex" "$images/Beach.jpg") >"$work/normal.log" 2>&1 &
pid=$!
browser=$(wait_window 30 '^Demonstrations$') || fail "the demonstration browser did not open"
main=$(wait_window 10 '^Beach\.jpg - Lumivex$') || fail "the main window did not open"
sleep 1.5
xdotool windowraise "$browser"
sleep 0.5
grab_window "$browser" "$work/browser.png"
save_png "$work/browser.png" "$out/demo-browser.png"

xdotool windowfocus --sync "$browser" key Escape
wait_window_gone 10 '^Demonstrations$' || fail "the demonstration browser did not close"
help=$(window_named '^Help$')
if [[ -n "$help" ]]; then
    xdotool windowfocus --sync "$help" key Escape
    wait_window_gone 10 '^Help$' || fail "the help window did not close"
fi

# The main window, the brush outline of Hand Inpainting over a dust spot in the sky (picture
# pixel 170, 95 of the picture shown fitted) and the magnifier beside.
xdotool windowfocus --sync "$main"
grab_window "$main" "$work/main.png"
find_view "$work/main.png"
xdotool mousemove $((X + 140)) $((Y + VIEW_TOP + 150))
sleep 0.3
xdotool mousemove $((X + 147)) $((Y + VIEW_TOP + 165))
sleep 1
grab_window "$main" "$work/main.png"
save_png "$work/main.png" "$out/main-window.png"

# The demo editor, wide enough for its whole toolbar, with the first demonstration loaded.
xdotool key ctrl+shift+d
editor=$(wait_window 10 '^Demo Editor$') || fail "the demo editor did not open"
xdotool windowsize --sync "$editor" 640 420
xdotool windowmove --sync "$editor" $((X + 40)) $((Y + 200))
xdotool windowfocus --sync "$editor" key alt+f
sleep 0.5
xdotool key o
dialog=$(wait_window 10 '^Open$') || fail "the demo editor's Open dialog did not open"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$images/1.dsc"
xdotool key Return
wait_window_gone 10 '^Open$' || fail "the demo editor's Open dialog did not close"
sleep 1
grab_window "$editor" "$work/editor.png"
# Without the status bar, which shows where the file lies on this computer: the picture ends
# with the script's box, the first row from the bottom that is not background in the middle.
edge=$(column_values "$work/editor.png" $((WIDTH / 2)) | tac | grep -n -m1 -v -x 239 | cut -d: -f1)
convert "$work/editor.png" -crop "x$((HEIGHT - edge + 4))+0+0" +repage "$work/editor-cut.png"
save_png "$work/editor-cut.png" "$out/demo-editor.png"

xdotool windowfocus --sync "$editor" key alt+f
sleep 0.5
xdotool key x
wait_window_gone 10 '^Demo Editor$' || true
xdotool windowfocus --sync "$main" key ctrl+q
end_program
[[ "$STATUS" == 0 ]] || echo "  (the normal run ended with status $STATUS)" >&2

echo "Done."
