#!/usr/bin/env bash
# Straightening and crop proportions played with the real program under a virtual X server
# (lumivex --play): RotationAngle turns the picture and cuts it to the largest upright rectangle;
# a line drawn with the real pointer along a horizon tilted by 2.7 degrees leaves it level
# within 0.1 degree; CropRatio keeps the proportion of a typed size and of a dragged frame in
# whole pixels; a straightening angle beyond 45 degrees stops the script with its line.
set -euo pipefail
exe=$(realpath "$1")

support=$(dirname "$(realpath "$0")")/../support
source "$support/xvfb_session.sh"

size() { identify -format '%wx%h' "$1"; }

# A 240 × 180 picture, dark above a horizon through its middle that falls 2.7 degrees to the
# right, light below.
w=240 h=180 tilt=2.7
read -r y0 y1 < <(python3 -c "
import math
t = math.tan(math.radians($tilt))
print($h / 2 - $w / 2 * t, $h / 2 + $w / 2 * t)")
convert -size ${w}x$h xc:'rgb(200,200,200)' -fill 'rgb(40,40,40)' \
    -draw "polygon 0,0 $w,0 $w,$y1 0,$y0" "$work/horizon.png"

# The largest upright rectangle of a w × h picture turned by an angle, found independently:
# every height, each with its widest width.
largest() { # width, height, degrees
    python3 -c "
import math
W, H, a = $1, $2, math.radians($3)
c, s = abs(math.cos(a)), abs(math.sin(a))
fits = lambda w, h: w * c + h * s <= W + 1e-9 and w * s + h * c <= H + 1e-9
best = (0, 0, 0)
for hh in range(1, 2 * max(W, H)):
    lo, hi = 0, 2 * max(W, H)
    while lo < hi:
        mid = (lo + hi + 1) // 2
        lo, hi = (mid, hi) if fits(mid, hh) else (lo, mid - 1)
    if lo == 0:
        break
    if lo * hh > best[0] or (lo * hh == best[0] and lo < best[1]):
        best = (lo * hh, lo, hh)
print(f'{best[1]}x{best[2]}')"
}

# The edge's slope in degrees in a saved picture: in every column the point where the grey
# crosses half way from the top, fitted by least squares.
edge_angle() {
    convert "$1" -colorspace Gray -depth 8 pgm:- | python3 -c "
import math, sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
W, H = int(parts[1]), int(parts[2])
pixels = parts[4]
xs, ys = [], []
for x in range(10, W - 10):
    for y in range(1, H):
        a, b = pixels[(y - 1) * W + x], pixels[y * W + x]
        if a < 120 <= b:
            xs.append(x); ys.append(y - 1 + (120 - a) / (b - a)); break
n = len(xs)
mx, my = sum(xs) / n, sum(ys) / n
slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
print(f'{math.degrees(math.atan(slope)):.4f}')"
}

# RotationAngle: turned by 3 degrees, cut to the largest upright rectangle.
play "$(script angle "ImageOpen \"$work/horizon.png\"" 'MouseSpeed 50' 'MouseClick Rotation' \
    'RotationAngle 3' 'MouseClick RotationStraighten' "ImageSaveAs \"$work/angle.png\"")"
[[ $status -eq 0 ]] || fail "the angle script ended with $status: $(cat "$work/stderr")"
[[ $(size "$work/angle.png") == $(largest $w $h 3) ]] ||
    fail "turned by 3 degrees the picture is $(size "$work/angle.png"), not $(largest $w $h 3)"

# The line drawn along the horizon with the real pointer: its ends where the edge passes
# nearest a whole pixel, as a careful hand would put them.
read -r x0 y0 x1 y1 < <(python3 -c "
import math
t = math.tan(math.radians($tilt))
edge = lambda x: $h / 2 + (x - $w / 2) * t
near = lambda xs: min(xs, key=lambda x: abs(edge(x) - round(edge(x))))
a, b = near(range(8, 40)), near(range(200, 232))
print(a, round(edge(a)), b, round(edge(b)))")
play "$(script horizon "ImageOpen \"$work/horizon.png\"" 'MouseSpeed 50' 'MouseClick Rotation' \
    'MouseClick RotationHorizon' "MouseMove Image, $x0, $y0" 'MouseDown' \
    "MouseMove Image, $x1, $y1" 'MouseUp' 'MouseClick RotationStraighten' \
    "ImageSaveAs \"$work/level.png\"")"
[[ $status -eq 0 ]] || fail "the horizon script ended with $status: $(cat "$work/stderr")"
before=$(edge_angle "$work/horizon.png")
after=$(edge_angle "$work/level.png")
python3 -c "import sys; sys.exit(not (abs($before - $tilt) < 0.1 and abs($after) < 0.1))" ||
    fail "the horizon at $before degrees became $after degrees, not level"
[[ $(size "$work/level.png") != "${w}x$h" ]] || fail "the levelled picture was not cut"

# CropRatio with a typed size: 16:9 in whole steps of the ratio (200 wide is 12.5 steps: 13).
play "$(script ratio "ImageOpen \"$work/horizon.png\"" 'MouseSpeed 50' 'MouseClick Crop' \
    'CropRatio 16, 9' 'CropSize 200, 1' 'MouseClick CropPerform' "ImageSaveAs \"$work/ratio.png\"")"
[[ $status -eq 0 ]] || fail "the ratio script ended with $status: $(cat "$work/stderr")"
[[ $(size "$work/ratio.png") == 208x117 ]] || fail "16:9 gave $(size "$work/ratio.png")"

# A frame dragged with the real pointer keeps 4:3: 120 × 40 dragged is 30 steps wide.
play "$(script drag "ImageOpen \"$work/horizon.png\"" 'MouseSpeed 50' 'MouseClick Crop' \
    'CropRatio 4, 3' 'MouseMove Image, 10, 10' 'MouseDown' 'MouseMove Image, 130, 50' 'MouseUp' \
    'MouseClick CropPerform' "ImageSaveAs \"$work/drag.png\"")"
[[ $status -eq 0 ]] || fail "the drag script ended with $status: $(cat "$work/stderr")"
[[ $(size "$work/drag.png") == 120x90 ]] || fail "the dragged 4:3 frame gave $(size "$work/drag.png")"

# An angle beyond the range stops the script at its line.
play "$(script wide "ImageOpen \"$work/horizon.png\"" 'RotationAngle 50' \
    "ImageSaveAs \"$work/wide.png\"")"
[[ $status -eq 1 ]] || fail "an angle of 50 degrees ended with $status"
grep -q -- '-45 to 45' "$work/stderr" || fail "no reason given: $(cat "$work/stderr")"
[[ ! -e $work/wide.png ]] || fail "the script went on after the refused angle"
exit 0
