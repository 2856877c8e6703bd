#!/usr/bin/env bash
# Scripted runs of the real program at the screen scales 1, 1.25, 1.5 and 2 (QT_SCALE_FACTOR)
# under a virtual X server: at actual size a click of a one-pixel brush at a picture point
# changes that pixel and no other, and the same script (clicks and strokes) gives the same
# picture at every scale.
set -euo pipefail
exe=$(realpath "$1")

# Large enough for the window at scale 2.
export LUMIVEX_XVFB_SCREEN=2600x2100x24
support=$(dirname "$(realpath "$0")")/../support
source "$support/xvfb_session.sh"

convert -size 160x120 'xc:rgb(120,130,140)' "PNG24:$work/grey.png"

# The colour of picture pixel (x, y) of a file as "r,g,b".
colour() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

for scale in 1 1.25 1.5 2; do
    file=$work/scale-$scale.dsc
    printf '[Info]\nTitle=Scale\n[Script]\n' >"$file"
    printf '%s\n' "ImageOpen \"$work/grey.png\", 160, 120" 'ActualSize' 'MouseSpeed 50' \
        'MouseClick Concealer' 'ConcealerNormalMode' 'ConcealerManualColorMode' 'Color 255, 0, 0' \
        'ConcealerSize 1' 'ConcealerOpacity 255' 'ConcealerHardness 255' \
        'MouseMove Image, 37, 41' 'MouseClick' 'MouseMove Image, 90, 11' 'MouseClick' \
        'MouseMove Image, 121, 99' 'MouseClick' \
        'ConcealerSize 3' 'MouseMove Image, 20, 80' 'MouseDown' 'MouseMove Image, 140, 80' 'MouseUp' \
        'MouseMove Image, 65, 20' 'MouseDown' 'MouseMove Image, 65, 110' 'MouseUp' \
        "ImageSaveAs \"$work/out-$scale.png\"" >>"$file"
    status=0
    QT_SCALE_FACTOR=$scale timeout 90 "$exe" --play "$file" 2>"$work/stderr" || status=$?
    [[ $status -eq 0 ]] || fail "at scale $scale the script ended with $status: $(cat "$work/stderr")"
    [[ -s $work/out-$scale.png ]] || fail "at scale $scale the script saved nothing"

    # Each click changed its own pixel, none of its neighbours.
    for point in 37,41 90,11 121,99; do
        x=${point%,*} y=${point#*,}
        [[ $(colour "$work/out-$scale.png" "$x" "$y") == 255,0,0 ]] ||
            fail "at scale $scale the click at ($x, $y) left $(colour "$work/out-$scale.png" "$x" "$y") there"
        for near in "$((x - 1)) $y" "$((x + 1)) $y" "$x $((y - 1))" "$x $((y + 1))"; do
            read -r nx ny <<<"$near"
            [[ $(colour "$work/out-$scale.png" "$nx" "$ny") == 120,130,140 ]] ||
                fail "at scale $scale the click at ($x, $y) changed ($nx, $ny)"
        done
    done
done

for scale in 1.25 1.5 2; do
    difference=$(compare -metric AE "$work/out-1.png" "$work/out-$scale.png" null: 2>&1 || true)
    [[ ${difference%% *} == 0 ]] ||
        fail "at scale $scale the picture differs from scale 1 in $difference pixels"
done
exit 0
