#!/usr/bin/env bash
# Removing an object through the real window: a 150×100 sign is put on the 20 MP photograph of
# the quality benchmark (once on the bark, once on the blurred background), a `lumivex --play`
# script paints over it with the region repair brush under a virtual X server and Enter is
# pressed; the result is scored by masked PSNR against the clean photograph beside OpenCV's
# Navier-Stokes inpainting of the same mask (the pixels the brush marked: those the repair
# changed, and the sign's). Prints a Markdown table; writes one PNG of crops per place to
# bench/quality/. See bench/README.md ("Region repair through the window").
#
#   bench/region_repair_play.sh
#
# Environment: LUMIVEX_EXE (the lumivex to drive; default: build it in LUMIVEX_BENCH_BUILD,
# default build-bench), LUMIVEX_BENCH_PHOTOS (photo folder, default BUILD/photos),
# LUMIVEX_BENCH_JOBS (build jobs), LUMIVEX_BENCH_LOCK (a file to hold with flock while building).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVEX_BENCH_BUILD:-$root/build-bench}
photos=${LUMIVEX_BENCH_PHOTOS:-$build/photos}
jobs=${LUMIVEX_BENCH_JOBS:-$(nproc)}
python=/usr/bin/python3 # Debian's, which has python3-opencv
tool=$root/bench/repair_quality.py

if [[ -z "${LUMIVEX_UNDER_XVFB:-}" ]]; then
    # shellcheck source=bench/bench_setup.sh
    source "$root/bench/bench_setup.sh"
    install_missing python3-opencv python3-numpy imagemagick xvfb xauth xdotool
    if [[ -z "${LUMIVEX_EXE:-}" ]]; then
        build_bench_target lumivex
        export LUMIVEX_EXE=$build/bin/lumivex
    fi
    "$root/bench/fetch_quality_photos.sh" "$photos" >&2
fi
# From here on under a virtual X server, with a private work folder and settings.
# shellcheck source=tests/support/xvfb_session.sh
source "$root/tests/support/xvfb_session.sh"
exe=$(realpath "$LUMIVEX_EXE")
clean=$photos/speed-20mp.png

# Puts the sign at X, Y of the clean photograph into OUT.
make_sign() { # x, y, out
    "$python" - "$clean" "$@" <<'PY'
import sys
import cv2
picture = cv2.imread(sys.argv[1])
x, y = int(sys.argv[2]), int(sys.argv[3])
picture[y:y + 100, x:x + 150] = (40, 40, 170)        # a red board...
picture[y + 40:y + 60, x + 10:x + 140] = (240, 240, 240)  # ...with a white stripe
cv2.imwrite(sys.argv[4], picture)
PY
}

# The brush (40 px) swept along four rows 30 px apart, 5-15 px beyond the sign on every side:
# a user's strokes, not a mask drawn to the pixel.
strokes() { # x, y
    local x=$1 y=$2 row
    for row in 5 35 65 95; do
        printf 'MouseMove Image, %d, %d\nMouseDown\nMouseMove Image, %d, %d\nMouseUp\n' \
            $((x - 5)) $((y + row)) $((x + 155)) $((y + row))
    done
}

echo "| Place | Marked pixels | Lumivex region repair (dB) | OpenCV NS (dB) |"
echo "|---|--:|--:|--:|"
for place in "bark 1000 1500" "background 3600 2600"; do
    read -r name x y <<<"$place"
    make_sign "$x" "$y" "$work/$name.png"
    {
        printf '[Script]\nImageOpen "%s"\nMouseSpeed 40\nMouseClick RegionRepair\n' \
            "$work/$name.png"
        printf 'RegionRepairLasso 0\nRegionRepairSize 40\n'
        strokes "$x" "$y"
        # The window grows once the marks are made: the sign for Enter; the pause leaves the
        # fill its time (a running fill holds the script until it ends).
        printf 'SetMinWindowSize 1200, 950\nPause 5\nImageSaveAs "%s"\n' "$work/$name-ours.png"
    } >"$work/$name.dsc"
    timeout 300 "$exe" --play "$work/$name.dsc" 2>"$work/stderr" &
    pid=$!
    press_key_when_window_grows 60 Return ||
        fail "the $name strokes were not made: $(cat "$work/stderr")"
    status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "the $name run ended with $status: $(cat "$work/stderr")"

    # The mask: what the repair changed and the sign itself, with the holes of pixels the fill
    # happened to give their old value (on a smooth background, many) closed. The brush's marks
    # are convex, so closing adds nothing outside them.
    "$python" - "$work/$name.png" "$work/$name-ours.png" "$x" "$y" "$work/$name-mask.png" <<'PY'
import sys
import cv2
import numpy as np
damaged, ours = cv2.imread(sys.argv[1]), cv2.imread(sys.argv[2])
x, y = int(sys.argv[3]), int(sys.argv[4])
mask = np.any(damaged != ours, axis=2).astype(np.uint8) * 255
mask[y:y + 100, x:x + 150] = 255
mask = cv2.morphologyEx(mask, cv2.MORPH_CLOSE, cv2.getStructuringElement(cv2.MORPH_ELLIPSE, (9, 9)))
outside = mask.copy()
cv2.floodFill(outside, None, (0, 0), 255)
mask |= 255 - outside
cv2.imwrite(sys.argv[5], mask)
PY
    "$python" "$tool" opencv ns "$work/$name.png" "$work/$name-mask.png" "$work/$name-ns.png" \
        >/dev/null
    read -r ours ns marked < <("$python" - "$clean" "$work/$name-mask.png" "$work/$name-ours.png" \
        "$work/$name-ns.png" <<'PY'
import math, sys
import cv2
clean = cv2.imread(sys.argv[1]).astype(float)
mask = cv2.imread(sys.argv[2], cv2.IMREAD_GRAYSCALE) > 127
def psnr(path):
    error = ((cv2.imread(path).astype(float) - clean)[mask] ** 2).mean()
    return 10 * math.log10(255 ** 2 / error)
print(f"{psnr(sys.argv[3]):.2f} {psnr(sys.argv[4]):.2f} {int(mask.sum())}")
PY
    )
    echo "| $name ($x, $y) | $marked | $ours | $ns |"
    mkdir -p "$root/bench/quality"
    "$python" "$tool" crop "$clean" "$work/$name-mask.png" "clean=$clean" \
        "damaged=$work/$name.png" "Lumivex=$work/$name-ours.png" "NS=$work/$name-ns.png" \
        --out "$root/bench/quality/region-$name.png" >&2
    convert "$root/bench/quality/region-$name.png" +dither -colors 256 \
        -define png:exclude-chunks=date,time "PNG8:$root/bench/quality/region-$name.png"
done
