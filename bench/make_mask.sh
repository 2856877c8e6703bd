#!/usr/bin/env bash
# Draws a damage mask: make_mask.sh PICTURE DIAMETER X Y OUT
# OUT is a grey PNG of PICTURE's size, black but for a white disc of DIAMETER pixels: the pixels
# whose centres lie within DIAMETER / 2 of the middle of the DIAMETER x DIAMETER square whose
# top-left is (floor(X * width - DIAMETER / 2), floor(Y * height - DIAMETER / 2)); X and Y are
# fractions of the width and height. RepairBenchmark.cpp draws the same disc.
set -euo pipefail
[[ $# -eq 5 ]] || { echo "usage: $0 PICTURE DIAMETER X Y OUT" >&2; exit 2; }
picture=$1 diameter=$2 fx=$3 fy=$4 out=$5
read -r width height < <(identify -format '%w %h\n' "$picture" | head -n 1)
corner() { awk -v f="$1" -v n="$2" -v d="$diameter" \
    'BEGIN { v = f * n - d / 2; i = int(v); if (i > v) i--; print i }'; }
left=$(corner "$fx" "$width")
top=$(corner "$fy" "$height")
[[ $left -ge 0 && $top -ge 0 ]] || { echo "$0: the disc leaves the picture" >&2; exit 1; }
half=$(awk -v d="$diameter" 'BEGIN { print d / 2 }')
convert -size "${width}x${height}" xc:black \
    \( -size "${diameter}x${diameter}" xc:black \
       -fx "(i + 0.5 - $half)^2 + (j + 0.5 - $half)^2 <= $half^2 ? 1 : 0" \) \
    -geometry "+${left}+${top}" -composite -colorspace Gray -depth 8 \
    -define png:color-type=0 "PNG:$out.tmp"
mv "$out.tmp" "$out"
