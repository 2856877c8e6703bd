#!/usr/bin/env bash
# Every demonstration shipped with the program plays to its end under a virtual X server and
# leaves a picture different from the one it opened. The test plays copies whose pointer moves
# fast (the shipped files keep their own speed) and that save the picture once it is opened and
# again at the end.
set -euo pipefail
exe=$(realpath "$1")
demos=$(dirname "$exe")/Images

source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"

shopt -s nullglob
scripts=("$demos"/*.dsc)
[[ ${#scripts[@]} -ge 6 ]] || fail "fewer than six demonstrations in $demos"

for script in "${scripts[@]}"; do
    name=$(basename "$script" .dsc)
    copy=$work/$name.dsc
    awk -v start="$work/$name-start.png" -v end="$work/$name-end.png" '
        function finish() { if (inScript) print "ImageSaveAs \"" end "\""; inScript = 0 }
        { sub(/\r$/, ""); line = $0; sub(/^\357\273\277/, "", line) }
        line ~ /^\[.*\]$/ { finish(); inScript = tolower(line) == "[script]"; print; next }
        inScript && tolower($0) ~ /^mousespeed/ { print "MouseSpeed 200"; next }
        { print }
        inScript && !opened && tolower($0) ~ /^imageopen/ {
            opened = 1
            print "MouseSpeed 200"
            print "ImageSaveAs \"" start "\""
        }
        END { finish() }' "$script" >"$copy"
    status=0
    timeout 300 "$exe" --play "$copy" 2>"$work/stderr" || status=$?
    [[ $status -eq 0 ]] || fail "demonstration $name ended with $status: $(cat "$work/stderr")"
    [[ -s $work/$name-start.png && -s $work/$name-end.png ]] ||
        fail "demonstration $name opened no picture"
    cmp -s "$work/$name-start.png" "$work/$name-end.png" &&
        fail "demonstration $name left its picture as it was"
    echo "demonstration $name: played, picture changed"
done
