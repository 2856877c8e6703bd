#!/usr/bin/env bash
# Pictures of the window with every tool panel, and of every dialog, in English, German and
# Russian on a 1366 × 768 screen, for looking at the layout: once in the usual light palette and
# once in a dark one (the pictures named dark-...).
#     scripts/screenshots.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Builds the layout test in BUILD_FOLDER (default: build) and writes OUTPUT_FOLDER (default:
# screenshots) afresh; also says which texts are cut.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-screenshots}")
build=$(realpath -m "${2:-$root/build}")
[[ -f "$build/build.ninja" ]] || "$root/scripts/build.sh" "$build"
cmake --build "$build" --target lumivex_layout_tests
rm -rf "$out"
mkdir -p "$out"
status=0
LUMIVEX_SCREENSHOTS=$out "$root/tests/program/lumivex_layout_test.sh" \
    "$build/bin/lumivex_layout_tests" || status=$?
echo "$(find "$out" -name '*.png' | wc -l) pictures in $out"
exit $status
