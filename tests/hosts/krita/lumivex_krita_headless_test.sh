#!/usr/bin/env bash
# The Krita plug-in inside Krita, without a screen: kritarunner runs krita_headless_check.py,
# which saves pictures of every layer kind the plug-in takes (RGB and grey at 8 and 16 bits and
# half and full float), opens them, and runs the plug-in's round trip on each with stand-ins for
# the program: an answer left as it was, Cancel, a killed program and a garbage answer leave the
# layer bit for bit as it was and the only one; a painted answer puts a copy of the layer in its
# place that differs in that pixel only (its alpha kept), the layer itself untouched, and the
# saved picture opens again with it. The temporary folders must be gone each time.
#   lumivex_krita_headless_test.sh RELAY
# Exits 77 (skipped) when Krita or its Python scripting is not installed.
set -euo pipefail
relay=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source_folder=$(realpath "$here/../../../src/hosts/krita")
if ! command -v kritarunner >/dev/null; then
    echo "SKIP: Krita is not installed (apt-get install krita python3-pyqt5)"
    exit 77
fi
# Krita embeds the system's Python, whatever python3 comes first on the PATH.
if ! /usr/bin/python3 -c 'import PyQt5.QtCore' 2>/dev/null; then
    echo "SKIP: Krita's Python scripting needs python3-pyqt5"
    exit 77
fi

source "$here/../../support/work_folder.sh"

# A private profile: Krita builds its resource database there on the first start.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/pictures"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH=$here:$source_folder

status=0
timeout 240 kritarunner -s krita_headless_check -f main \
    "$work/report" "$work/pictures" "$relay" >"$work/log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "kritarunner ended with status $status: $(tail -20 "$work/log")"
[[ -f $work/report ]] ||
    fail "the check wrote no report: $(grep -v 'krita.lib.resources' "$work/log" | tail -20)"
[[ $(cat "$work/report") == OK ]] || fail "$(cat "$work/report")"
echo "Krita $(kritarunner --version 2>/dev/null | tail -1): the round trip passed"
