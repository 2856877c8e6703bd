#!/usr/bin/env bash
# The GIMP plug-in with the real program, both on a virtual X server. GIMP (with its window, so
# that its Undo can be pressed) runs the plug-in twice on a layer at an offset on a larger canvas;
# the program LUMIVEX_PROGRAM names is a wrapper that plays a script in the real lumivex on the
# exchange file: the first repairs a dark spot with the inpainting brush and presses OK, the
# second does the same and presses Cancel. The layer changes only around the spot, its alpha and
# offsets kept; after Cancel it is as OK left it; one Undo in GIMP makes the image clean again
# (the repair was one undo step).
#   lumivex_gimp_real_test.sh PLUG_IN_FOLDER LUMIVEX
# Exits 77 (skipped) when GIMP is not installed.
set -euo pipefail
if ! command -v gimp-2.10 >/dev/null; then
    echo "SKIP: GIMP is not installed (apt-get install gimp libgimp2.0-dev)"
    exit 77
fi
plugins=$(realpath "$1")
exe=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

source "$here/../../support/xvfb_session.sh"

profile=$work/profile
mkdir -p "$profile/gradients" "$work/tmp"
printf '(plug-in-path "%s:/usr/lib/gimp/2.0/plug-ins")\n' "$plugins" >"$profile/gimprc"

# The spot is at layer (60, 45); the brush of 25 clicked there covers x 48..72, y 33..57.
for answer in OK Cancel; do
    cat >"$work/$answer.dsc" <<SCRIPT
[Script]
Inpainting
MouseSpeed 20
MouseMove Image, 60, 45
MouseClick
MouseClick
MouseClick Plugin${answer}Button
SCRIPT
done
printf 'OK\nCancel\n' >"$work/queue"
cat >"$work/lumivex" <<WRAPPER
#!/bin/sh
read -r answer <"$work/queue"
sed -i 1d "$work/queue"
"$exe" --play "$work/\$answer.dsc" "\$1" 2>>"$work/lumivex.log"
status=\$?
echo "\$answer \$status" >>"$work/statuses"
exit \$status
WRAPPER
chmod +x "$work/lumivex"

cat >"$work/run.scm" <<SCHEME
(begin
  (gimp-message-set-handler CONSOLE)
  (let* ((image (car (gimp-image-new 126 96 RGB)))
         (layer (car (gimp-layer-new image 120 90 RGBA-IMAGE "layer" 100 LAYER-MODE-NORMAL))))
    (gimp-image-undo-disable image)
    (gimp-image-insert-layer image layer 0 0)
    (gimp-layer-set-offsets layer 3 2)
    (gimp-context-set-foreground '(90 140 200))
    (gimp-context-set-background '(220 200 150))
    (gimp-drawable-edit-gradient-fill layer GRADIENT-LINEAR 0 FALSE 1 0 TRUE 3 2 123 92)
    (gimp-image-select-ellipse image CHANNEL-OP-REPLACE 59 43 8 8)
    (gimp-context-set-foreground '(20 15 10))
    (gimp-drawable-edit-fill layer FILL-FOREGROUND)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 50 96)
    (gimp-drawable-edit-clear layer)
    (gimp-selection-none image)
    (gimp-image-undo-enable image)
    (gimp-display-new image)
    (gimp-image-clean-all image)
    (file-png-save2 RUN-NONINTERACTIVE image layer "$work/before.png" "before.png" 0 1 0 0 0 0 0 0 1)
    (let* ((ok (catch "failed" (plug-in-lumivex-repair RUN-NONINTERACTIVE image layer) "ran"))
           (dirty (car (gimp-image-is-dirty image))))
      (file-png-save2 RUN-NONINTERACTIVE image layer "$work/ok.png" "ok.png" 0 1 0 0 0 0 0 0 1)
      (let ((cancel (catch "failed" (plug-in-lumivex-repair RUN-NONINTERACTIVE image layer) "ran"))
            (offsets (gimp-drawable-offsets layer)))
        (file-png-save2 RUN-NONINTERACTIVE image layer "$work/cancel.png" "cancel.png" 0 1 0 0 0 0 0 0 1)
        (gimp-displays-flush)
        (gimp-message (string-append "OUTCOME " ok " " cancel " DIRTY " (number->string dirty)
                                     " OFFSETS " (number->string (car offsets)) " "
                                     (number->string (cadr offsets))))))))
SCHEME
env GIMP2_DIRECTORY="$profile" TMPDIR="$work/tmp" LUMIVEX_PROGRAM="$work/lumivex" \
    gimp-2.10 -n -d -f -s -b "$(cat "$work/run.scm")" >"$work/gimp.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    grep -aq OUTCOME "$work/gimp.log" && break
    kill -0 "$pid" 2>/dev/null || fail "GIMP ended: $(tail -5 "$work/gimp.log")"
    sleep 0.1
done
grep -aq 'OUTCOME ran ran DIRTY 1 OFFSETS 3 2' "$work/gimp.log" ||
    fail "the runs ended otherwise: $(grep -av 'theme engine\|^$' "$work/gimp.log" | tail -5) $(cat "$work/lumivex.log" 2>/dev/null)"
[[ $(cat "$work/statuses") == $'OK 0\nCancel 255' ]] ||
    fail "lumivex ended with $(cat "$work/statuses"): $(cat "$work/lumivex.log")"
grep -aq 'closed with Cancel' "$work/gimp.log" || fail "no word of the Cancel"
! compgen -G "$work/tmp/lumivex-*" >/dev/null || fail "a temporary folder was left: $(ls "$work/tmp")"

# OK: changed around the spot only (x 48..72, y 33..57), the spot itself brighter, alpha kept;
# Cancel: nothing more changed.
python3 - "$work" <<'PY' || fail "see above"
import subprocess, sys
work = sys.argv[1]
def pixels(name):
    data = subprocess.run(["convert", f"{work}/{name}.png", "-depth", "8", "rgba:-"],
                          capture_output=True, check=True).stdout
    assert len(data) == 120 * 90 * 4, len(data)
    return [data[i:i + 4] for i in range(0, len(data), 4)]
before, ok, cancel = pixels("before"), pixels("ok"), pixels("cancel")
changed = [(i % 120, i // 120) for i in range(len(before)) if before[i] != ok[i]]
problems = []
if not changed:
    problems.append("OK changed nothing")
if any(not (48 <= x <= 72 and 33 <= y <= 57) for x, y in changed):
    problems.append(f"OK changed pixels away from the spot: {[p for p in changed if not (48 <= p[0] <= 72 and 33 <= p[1] <= 57)][:10]}")
if any(before[i][3] != ok[i][3] for i in range(len(before))):
    problems.append("OK changed the alpha")
spot = ok[45 * 120 + 60]
if sum(spot[:3]) <= sum(before[45 * 120 + 60][:3]) + 100:
    problems.append(f"the spot is still dark: {list(spot)}")
if cancel != ok:
    problems.append("Cancel changed the layer")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY

# One Undo in GIMP's image window takes the repair back: the image is clean again.
window=$(xdotool search --onlyvisible --name '^\*\[Untitled\]' 2>/dev/null | head -1 || true)
[[ -n $window ]] || fail "GIMP's image window is not shown as changed"
xdotool windowfocus --sync "$window"
sleep 0.2
xdotool key ctrl+z
for _ in $(seq 50); do
    [[ $(xdotool getwindowname "$window") == \[Untitled\]* ]] && break
    sleep 0.1
done
[[ $(xdotool getwindowname "$window") == \[Untitled\]* ]] ||
    fail "one Undo did not take the repair back: $(xdotool getwindowname "$window")"
echo "PASS"
