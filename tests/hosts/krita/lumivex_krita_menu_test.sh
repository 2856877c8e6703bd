#!/usr/bin/env bash
# The installed Krita plug-in in Krita's window on a virtual X server: `cmake --install` into a
# fresh prefix, Krita told of that prefix (XDG_DATA_DIRS) and of a test-only probe plug-in, both
# enabled in a private profile. The probe finds Tools > Scripts > Repair in Lumivex and
# triggers it on the middle layer of a 16-bit picture: the program found beside the plug-in
# (the prefix's bin/lumivex, here a stand-in built on the program's exchange file code) paints
# one pixel, and a copy differing in that pixel alone takes the layer's place with its name,
# opacity and blending mode; Krita's Undo twice gives back the layer. A program that fails
# changes nothing and a message says why. With a clone layer the user is asked first: No
# changes nothing, Yes writes the repair straight into the layer (the clone shows it) and says
# that it can't be undone.
#   lumivex_krita_menu_test.sh BUILD_FOLDER RELAY
# Exits 77 (skipped) when Krita or its Python scripting is not installed.
set -euo pipefail
build=$(realpath "$1")
relay=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
if ! command -v krita >/dev/null || ! /usr/bin/python3 -c 'import PyQt5.QtCore' 2>/dev/null; then
    echo "SKIP: Krita with its Python scripting is not installed" \
        "(apt-get install krita python3-pyqt5)"
    exit 77
fi
if ! grep -q '^LUMIVEX_KRITA_PLUGIN:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "SKIP: the build does not install the Krita plug-in (LUMIVEX_KRITA_PLUGIN=OFF)"
    exit 77
fi

source "$here/../../support/xvfb_session.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(tail -5 "$work/install.log")"
rm -f "$prefix/bin/lumivex"
printf '#!/bin/sh\nexec "%s" "$1" /dev/null 1 2 7 7 7\n' "$relay" >"$prefix/bin/lumivex"
printf '#!/bin/sh\nexit 3\n' >"$work/failing"
chmod +x "$prefix/bin/lumivex" "$work/failing"

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_DIRS=$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
mkdir -p "$XDG_DATA_HOME/krita/pykrita" "$XDG_CONFIG_HOME"
cp -r "$here/menu_probe/." "$XDG_DATA_HOME/krita/pykrita/"
printf '[python]\nenable_lumivex_repair=true\nenable_lumivex_menu_probe=true\n' \
    >"$XDG_CONFIG_HOME/kritarc"
unset LUMIVEX_PROGRAM
export LUMIVEX_PROBE_REPORT=$work/report LUMIVEX_PROBE_FAILING=$work/failing
export PYTHONDONTWRITEBYTECODE=1

status=0
timeout 180 krita --nosplash >"$work/log" 2>&1 || status=$?
[[ -f $work/report ]] ||
    fail "Krita (status $status) wrote no report:" \
        "$(grep -iv 'krita.lib.resources' "$work/log" | tail -20)"
[[ $(cat "$work/report") == OK ]] || fail "$(cat "$work/report")"
echo "Krita's menu command repaired the layer through the installed plug-in"
