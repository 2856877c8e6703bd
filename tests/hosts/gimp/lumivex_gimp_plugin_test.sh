#!/usr/bin/env bash
# The GIMP plug-in in GIMP's batch mode, with stand-ins for the program (LUMIVEX_PROGRAM). One
# GIMP process runs every case of the table below (GIMP's start is the slow part): RGB, RGBA,
# grey and grey with alpha at every precision GIMP offers, odd widths, 1 x 1, tall and wide
# layers, on a larger canvas at an offset, with and without a selection. An answer left as it
# was leaves the layer bit for bit as it was and the image clean; a painted one changes the
# layer there and only inside the selection, never its alpha or offsets; Cancel, a killed
# program, an exit status of its own, a cut-short, corrupt or resized answer change nothing and
# say why. The picture sent is checked against the layer, the private folder is 0700 and gone
# afterwards. A second, short GIMP run has no program to start.
#   lumivex_gimp_plugin_test.sh PLUG_IN_FOLDER
# Exits 77 (skipped) when GIMP is not installed.
set -euo pipefail
plugins=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/gimp_session.sh"

# A private GIMP profile that sees the built plug-in besides GIMP's own (Script-Fu among them).
profile=$work/profile
mkdir -p "$profile/gradients" "$work/tmp" "$work/sent"
printf '(plug-in-path "%s:/usr/lib/gimp/2.0/plug-ins")\n' "$plugins" >"$profile/gimprc"

# The cases: name, program's part, layer kind, precision, width, height, selection (x y w h in
# image coordinates, or "all"). The layer always lies at (3, 2) on a canvas 5 x 4 larger; the
# painting stand-in paints layer x 2..7, y 3..6. "-" as the part: the program must not start.
cases=(
    "rgba-same same rgba U8-GAMMA 10 7 all"
    "rgb-same same rgb U8-GAMMA 10 7 all"
    "grey-same same grey U8-GAMMA 10 7 all"
    "greya-same same greya U8-GAMMA 10 7 all"
    "rgba-u8lin-same same rgba U8-LINEAR 9 5 all"
    "rgba-u16-same same rgba U16-GAMMA 9 5 all"
    "rgb-u16lin-same same rgb U16-LINEAR 9 5 all"
    "greya-u16-same same greya U16-GAMMA 9 5 all"
    "rgba-u32-same same rgba U32-GAMMA 9 5 all"
    "rgba-u32lin-same same rgba U32-LINEAR 9 5 all"
    "rgba-half-same same rgba HALF-GAMMA 9 5 all"
    "rgba-halflin-same same rgba HALF-LINEAR 9 5 all"
    "rgba-float-same same rgba FLOAT-GAMMA 9 5 all"
    "rgba-floatlin-same same rgba FLOAT-LINEAR 9 5 all"
    "grey-floatlin-same same grey FLOAT-LINEAR 9 5 all"
    "rgba-double-same same rgba DOUBLE-GAMMA 9 5 all"
    "rgb-doublelin-same same rgb DOUBLE-LINEAR 9 5 all"
    "one-same same rgba U8-GAMMA 1 1 all"
    "rgba-paint paint rgba U8-GAMMA 16 12 8,4,6,8"
    "rgb-paint paint rgb U8-GAMMA 16 12 8,4,6,8"
    "grey-paint paint grey U8-GAMMA 16 12 8,4,6,8"
    "greya-paint paint greya U8-GAMMA 16 12 all"
    "rgba-u16-paint paint rgba U16-GAMMA 16 12 8,4,6,8"
    "grey-u16lin-paint paint grey U16-LINEAR 16 12 all"
    "rgba-half-paint paint rgba HALF-GAMMA 11 9 all"
    "rgba-floatlin-paint paint rgba FLOAT-LINEAR 16 12 8,4,6,8"
    "rgb-doublelin-paint paint rgb DOUBLE-LINEAR 11 9 8,4,6,8"
    "rgba-u32lin-paint paint rgba U32-LINEAR 11 9 all"
    "rgba-double-paint paint rgba DOUBLE-GAMMA 11 9 8,4,6,8"
    "greya-float-paint paint greya FLOAT-GAMMA 11 9 all"
    "rgb-odd-paint paint rgb U8-GAMMA 7 9 all"
    "grey-odd-paint paint grey U8-GAMMA 5 7 all"
    "rgba-one-paint paint rgba U8-GAMMA 1 1 all"
    "rgb-tall-paint paint rgb U8-GAMMA 3 64 all"
    "rgb-wide-paint paint rgb U8-GAMMA 67 2 all"
    "rgba-cancel cancel rgba U8-GAMMA 8 6 all"
    "rgba-killed killed rgba U8-GAMMA 8 6 all"
    "rgba-status status rgba U8-GAMMA 8 6 all"
    "rgba-truncated truncated rgba U8-GAMMA 8 6 all"
    "rgba-corrupt corrupt rgba U16-GAMMA 8 6 all"
    "rgba-resized resized rgba U8-GAMMA 8 6 all"
    "outside - rgba U8-GAMMA 8 6 0,0,2,2"
)

# The stand-in takes its part from the queue, one line a start: it keeps a copy of the picture
# it was sent and notes the mode of the folder it was given, then does its part.
for line in "${cases[@]}"; do
    read -r name part _ <<<"$line"
    [[ $part == - ]] || echo "$name $part"
done >"$work/queue"
cat >"$work/stand-in" <<STANDIN
#!/bin/sh
read -r name part <"$work/queue"
sed -i 1d "$work/queue"
echo "\$name \$(stat -c %a "\$(dirname "\$1")")" >>"$work/started"
cp "\$1" "$work/sent/\$name.pspf"
exec python3 "$here/gimp_stand_in.py" "\$part" "\$1"
STANDIN
chmod +x "$work/stand-in"

# The Script-Fu run: one (run-case ...) a case.
{
    cat "$here/gimp_cases.scm"
    for line in "${cases[@]}"; do
        read -r name part kind precision width height selection <<<"$line"
        [[ $selection == all ]] && selection="#f" || selection="'(${selection//,/ })"
        echo "(run-case \"$name\" \"$kind\" PRECISION-$precision $width $height $selection)"
    done
} >"$work/cases.scm"
env GIMP2_DIRECTORY="$profile" TMPDIR="$work/tmp" LUMIVEX_PROGRAM="$work/stand-in" \
    timeout 240 "$gimp" -i -d -f -b "(load \"$work/cases.scm\")" -b '(gimp-quit 0)' \
    >"$work/gimp.log" 2>&1 || fail "GIMP failed: $(tail -5 "$work/gimp.log")"
! compgen -G "$work/tmp/lumivex-*" >/dev/null || fail "a temporary folder was left: $(ls "$work/tmp")"
python3 "$here/gimp_check_cases.py" "$work/gimp.log" "$work/started" "$work/sent" "${cases[@]}" ||
    fail "see above; GIMP's log: $work/gimp.log"

# No program: nothing starts, the layer stays, and the message names the variable.
env GIMP2_DIRECTORY="$profile" TMPDIR="$work/tmp" LUMIVEX_PROGRAM="$work/no-such-program" \
    timeout 120 "$gimp" -i -d -f \
    -b "(begin (load \"$here/gimp_cases.scm\") (run-case \"missing\" \"rgba\" PRECISION-U8-GAMMA 4 3 #f))" \
    -b '(gimp-quit 0)' \
    >"$work/missing.log" 2>&1 || fail "GIMP failed: $(tail -5 "$work/missing.log")"
grep -q 'OUTCOME missing failed DIRTY 0 SAME 1' "$work/missing.log" ||
    fail "missing: $(grep -a 'OUTCOME' "$work/missing.log" || tail -5 "$work/missing.log")"
grep -q 'LUMIVEX_PROGRAM names' "$work/missing.log" || fail "missing: no word of the program"
! compgen -G "$work/tmp/lumivex-*" >/dev/null || fail "missing: a temporary folder was made"
echo "PASS"
