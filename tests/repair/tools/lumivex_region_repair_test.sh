#!/usr/bin/env bash
# Region repair in the real program under a virtual X server: a script paints over an object on
# a grainy picture with the real pointer (MouseDown, MouseMove, MouseUp over the picture) and
# presses the Repair button. The object is gone, and every pixel the brush did not reach is
# exactly as it was; the same once more with a loop drawn round the object.
set -euo pipefail
exe=$(realpath "$1")

source "$(dirname "$(realpath "$0")")/../../support/xvfb_session.sh"

# A 240 × 180 picture of fixed grain with a red disc of radius 12 at (150, 90).
python3 - "$work/object.ppm" <<'PY'
import sys
w, h = 240, 180
data = bytearray()
for y in range(h):
    for x in range(w):
        if (x - 150) ** 2 + (y - 90) ** 2 <= 144:
            data += bytes((220, 30, 30))
        else:
            g = (x * 7919 + y * 104729) % 23 - 11
            data += bytes((110 + g, 130 + g, 90 + g))
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h) + data)
PY
convert "$work/object.ppm" "$work/object.png"

# Every pixel farther than Reach from the polyline Points is as it was; no red is left inside
# the disc. (The marks are the brush swept along the stroke, or the loop with its inside.)
check() { # output, reach, points...
    local output=$1 reach=$2
    shift 2
    convert "$output" "$work/check.ppm"
    python3 - "$work/object.ppm" "$work/check.ppm" "$reach" "$@" <<'PY'
import math, sys

def read(name):
    data = open(name, "rb").read()
    parts = data.split(maxsplit=4)
    return int(parts[1]), int(parts[2]), parts[4]

w, h, before = read(sys.argv[1])
w2, h2, after = read(sys.argv[2])
assert (w, h) == (w2, h2), "the picture changed size"
reach = float(sys.argv[3])
points = [tuple(map(int, p.split(","))) for p in sys.argv[4:]]

def distance(x, y):
    best = 1e9
    for (ax, ay), (bx, by) in zip(points, points[1:] or points):
        dx, dy = bx - ax, by - ay
        t = 0 if dx == dy == 0 else max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
    return best

changed = outside = red = 0
for y in range(h):
    for x in range(w):
        i = 3 * (y * w + x)
        a, b = before[i:i + 3], after[i:i + 3]
        if a != b:
            changed += 1
            if distance(x, y) > reach + 1e-6:
                outside += 1
        if (x - 150) ** 2 + (y - 90) ** 2 <= 144 and b[0] > 160 and b[1] < 80:
            red += 1
if changed == 0:
    sys.exit("nothing was repaired")
if outside:
    sys.exit("%d pixels changed outside the marks" % outside)
if red:
    sys.exit("%d red pixels of the object are left" % red)
PY
}

run() { # name, lines...
    local name=$1
    shift
    {
        printf '[Script]\nImageOpen "%s"\nMouseSpeed 40\nMouseClick RegionRepair\n' "$work/object.png"
        printf '%s\n' "$@"
        printf 'ImageSaveAs "%s"\n' "$work/$name.png"
    } >"$work/$name.dsc"
    status=0
    timeout 120 "$exe" --play "$work/$name.dsc" 2>"$work/stderr" || status=$?
    [[ $status -eq 0 ]] || fail "the $name run ended with $status: $(cat "$work/stderr")"
}

# A brush of 40 dragged across the disc: it reaches 20 pixels from its way.
run brush 'RegionRepairLasso 0' 'RegionRepairSize 40' 'MouseMove Image, 140, 90' 'MouseDown' \
    'MouseMove Image, 150, 88' 'MouseMove Image, 160, 90' 'MouseUp' \
    'MouseClick RegionRepairRepairButton'
check "$work/brush.png" 20 140,90 150,88 160,90 || fail "the brush run: see above"

# A loop round the disc, left open: it closes itself and its inside is repaired.
run lasso 'RegionRepairLasso 1' 'MouseMove Image, 130, 70' 'MouseDown' 'MouseMove Image, 170, 70' \
    'MouseMove Image, 170, 110' 'MouseMove Image, 130, 110' 'MouseUp' \
    'MouseClick RegionRepairRepairButton'
# Inside the square from (130, 70) to (170, 110): within 20 of its middle column's way.
check "$work/lasso.png" 28.3 150,90 150,90 || fail "the lasso run: see above"
echo ok
