#!/usr/bin/env bash
# The GIMP plug-in in GIMP's batch mode, with stand-ins for the program (LUMIVEX_PROGRAM): an
# answer left as it was changes nothing, a painted one changes the layer there and only inside
# the selection, Cancel, a killed program, a changed size or a missing program change nothing;
# the private folder is 0700 and gone afterwards, at 8 and 16 bits, in RGB and grey.
#   lumivex_gimp_plugin_test.sh PLUG_IN_FOLDER
# Exits 77 (skipped) when GIMP is not installed.
set -euo pipefail
plugins=$(realpath "$1")
gimp=$(command -v gimp-console-2.10 || command -v gimp-console || true)
if [[ -z $gimp ]]; then
    echo "SKIP: GIMP is not installed (apt-get install gimp libgimp2.0-dev)"
    exit 77
fi
command -v convert >/dev/null || { echo "SKIP: ImageMagick's convert is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A private GIMP profile that sees the built plug-in besides GIMP's own (Script-Fu among them).
profile=$work/profile
mkdir -p "$profile/gradients" "$work/tmp"
printf '(plug-in-path "%s:/usr/lib/gimp/2.0/plug-ins")\n' "$plugins" >"$profile/gimprc"

# 16 × 12 pixels, every colour different, alpha falling to 0 in the last column.
python3 - "$work/in.png" <<'PY'
import struct, sys, zlib
w, h = 16, 12
rows = b"".join(b"\0" + bytes(v for x in range(w)
                              for v in (x * 15, y * 20, (x * y * 7) % 256, max(0, 255 - x * 17)))
                for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY

# Stand-ins: each notes the mode of the folder it was given, then does its part.
stand_in() { # name, body
    printf '#!/bin/sh\nstat -c %%a "$(dirname "$1")" >>"%s/modes"\n%s\n' "$work" "$2" >"$work/$1"
    chmod +x "$work/$1"
}
# Paints layer pixels x 2..7, y 3..6 of the answer (10, 200, 30), whatever the file's stride.
paint='python3 - "$1" <<PY
import struct, sys
f = open(sys.argv[1], "r+b")
w, h, stride, bpp = struct.unpack("<4i", f.read(36)[20:36])
for y in range(3, 7):
    for x in range(2, 8):
        f.seek(36 + y * stride + x * bpp)
        f.write(bytes((10, 200, 30)))
PY'
stand_in same 'exit 0'
stand_in paint "$paint
exit 0"
stand_in cancel "$paint
exit 255"
stand_in killed "$paint
kill -9 \$\$"
stand_in resized 'python3 -c "import struct,sys; f=open(sys.argv[1],\"r+b\"); f.seek(20); f.write(struct.pack(\"<i\", 15))" "$1"; exit 0'

# One run: the layer is put on a larger canvas at (3, 2), a selection covers image x 8..13,
# y 4..11 (layer x 5..10, y 2..9), and the layer is saved before and after the plug-in.
run_case() { # name, program, precision, grey (0/1)
    local name=$1 program=$2 precision=$3 grey=$4
    rm -f "$work/modes"
    local scheme="
(let* ((image (car (file-png-load RUN-NONINTERACTIVE \"$work/in.png\" \"in.png\")))
       (layer (car (gimp-image-get-active-layer image))))
  (gimp-image-resize image 22 16 3 2)
  (if (= $grey 1) (gimp-image-convert-grayscale image))
  (if (not (= (car (gimp-image-get-precision image)) $precision))
      (gimp-image-convert-precision image $precision))
  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 8 4 6 8)
  (file-png-save2 RUN-NONINTERACTIVE image layer \"$work/before.png\" \"before.png\" 0 1 0 0 0 0 0 0 1)
  (gimp-image-clean-all image)
  (let ((outcome (catch \"failed\" (plug-in-lumivex-repair RUN-NONINTERACTIVE image layer) \"ran\")))
    (gimp-message (string-append \"OUTCOME \" outcome \" DIRTY \"
                                 (number->string (car (gimp-image-is-dirty image))))))
  (file-png-save2 RUN-NONINTERACTIVE image layer \"$work/after.png\" \"after.png\" 0 1 0 0 0 0 0 0 1)
  (gimp-image-delete image))"
    rm -f "$work/before.png" "$work/after.png"
    env GIMP2_DIRECTORY="$profile" TMPDIR="$work/tmp" LUMIVEX_PROGRAM="$program" \
        timeout 120 "$gimp" -i -d -f -b "$scheme" -b '(gimp-quit 0)' >"$work/$name.log" 2>&1 ||
        fail "$name: GIMP failed: $(tail -5 "$work/$name.log")"
    [[ -s $work/before.png && -s $work/after.png ]] ||
        fail "$name: the layer was not saved: $(tail -5 "$work/$name.log")"
    outcome=$(grep -o 'OUTCOME [a-z]* DIRTY [0-9]*' "$work/$name.log" | head -1)
    ! compgen -G "$work/tmp/lumivex-*" >/dev/null || fail "$name: the temporary folder was left: $(ls "$work/tmp")"
    if [[ -e $work/modes ]]; then
        [[ $(sort -u "$work/modes") == 700 ]] || fail "$name: the folder's mode was $(cat "$work/modes")"
    fi
}

# The pixels that differ between before.png and after.png, as "x,y" lines; alpha must never.
changed() { # depth
    convert "$work/before.png" -depth "$1" rgba:"$work/before.raw"
    convert "$work/after.png" -depth "$1" rgba:"$work/after.raw"
    python3 - "$work/before.raw" "$work/after.raw" "$1" <<'PY'
import sys
a, b, depth = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3])
px = 4 * depth // 8
assert len(a) == len(b) == 16 * 12 * px, (len(a), len(b))
for i in range(16 * 12):
    p, q = a[i * px:(i + 1) * px], b[i * px:(i + 1) * px]
    if p != q:
        if p[3 * px // 4:] != q[3 * px // 4:]:
            print("alpha", i % 16, i // 16)
        print(f"{i % 16},{i // 16}")
PY
}

expect_unchanged() { # name, outcome, depth
    [[ $outcome == "OUTCOME $2 DIRTY 0" ]] ||
        fail "$1: expected the plug-in to have $2 leaving the image clean, got '$outcome': $(tail -5 "$work/$1.log")"
    local diff
    diff=$(changed "$3")
    [[ -z $diff ]] || fail "$1: the layer changed at $(echo $diff)"
}

u8=PRECISION-U8-GAMMA
u16=PRECISION-U16-GAMMA

run_case same "$work/same" $u8 0
expect_unchanged same ran 8
[[ -s $work/modes ]] || fail "same: the program was not started"

# Layer x 2..7 painted, selection layer x 5..10: x 5..7, y 3..6 change.
expected=$(for y in 3 4 5 6; do for x in 5 6 7; do echo "$x,$y"; done; done)
for grey in 0 1; do
    run_case paint "$work/paint" $u8 $grey
    [[ $outcome == "OUTCOME ran DIRTY 1" ]] || fail "paint (grey $grey): '$outcome': $(tail -5 "$work/paint.log")"
    diff=$(changed 8)
    [[ $diff == "$expected" ]] || fail "paint (grey $grey): changed $(echo $diff), expected $(echo $expected)"
done

run_case paint16 "$work/paint" $u16 0
diff=$(changed 16)
[[ $diff == "$expected" ]] || fail "paint16: changed $(echo $diff), expected $(echo $expected)"
run_case same16 "$work/same" $u16 0
expect_unchanged same16 ran 16
run_case samefloat "$work/same" PRECISION-FLOAT-LINEAR 0
expect_unchanged samefloat ran 16

# Cancel is the user's choice, not a failure of the procedure.
run_case cancel "$work/cancel" $u8 0
expect_unchanged cancel ran 8
grep -q 'closed with Cancel' "$work/cancel.log" || fail "cancel: no word of it: $(tail -5 "$work/cancel.log")"
run_case killed "$work/killed" $u8 0
expect_unchanged killed failed 8
grep -q 'signal 9' "$work/killed.log" || fail "killed: no word of the signal: $(tail -5 "$work/killed.log")"
run_case resized "$work/resized" $u8 0
expect_unchanged resized failed 8
grep -q 'not the 16 x 12' "$work/resized.log" || fail "resized: no word of the size: $(tail -5 "$work/resized.log")"
run_case missing "$work/no-such-program" $u8 0
expect_unchanged missing failed 8
grep -q 'LUMIVEX_PROGRAM names' "$work/missing.log" || fail "missing: no word of the program: $(tail -5 "$work/missing.log")"
[[ ! -e $work/modes ]] || fail "missing: something was started"
echo "PASS"
