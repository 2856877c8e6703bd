#!/usr/bin/env bash
# The installed tree: `cmake --install` into a fresh prefix puts the program, its tools and its
# data where a desktop looks for them; the desktop entry and the software-centre entry pass
# their validators; the installed program starts under a virtual X server and finds its
# languages, demonstrations and help beside its prefix.
set -euo pipefail
build=$(realpath "$1")

source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(tail -5 "$work/install.log")"
id=org.example.lumivex.Lumivex
for file in bin/lumivex bin/lumivex-repair bin/lumivex-scanners \
    share/lumivex/Languages/English.ini share/lumivex/Images/1.dsc \
    share/lumivex/Help/en/index.html share/applications/$id.desktop \
    share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml \
    share/mime/packages/$id.xml share/doc/lumivex/LICENSE; do
    [[ -e $prefix/$file ]] || fail "$file was not installed"
done
# The GIMP plug-in, where the build has one, in the folder GIMP searches under the prefix.
plugin=lib/gimp/2.0/plug-ins/lumivex-repair/lumivex-repair
if [[ -x $build/$plugin ]]; then
    [[ -x $prefix/$plugin ]] || fail "$plugin was not installed"
fi
# The Krita plug-in, where the build installs one, in the folder Krita searches under the prefix.
if grep -q '^LUMIVEX_KRITA_PLUGIN:BOOL=ON' "$build/CMakeCache.txt"; then
    for file in lumivex_repair.desktop lumivex_repair/__init__.py lumivex_repair/exchange.py \
        lumivex_repair/extension.py lumivex_repair/repair.py; do
        [[ -f $prefix/share/krita/pykrita/$file ]] || fail "the Krita plug-in's $file was not installed"
    done
fi
desktop-file-validate "$prefix/share/applications/$id.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" ||
    fail "the metainfo does not validate: $(cat "$work/appstream.log")"
grep -q 'glob pattern="\*.gxi"' "$prefix/share/mime/packages/$id.xml" ||
    fail "the project file type has no pattern"

# Moved away from the build tree, so nothing can be found beside the build's own program.
exe=$prefix/bin/lumivex
# Demonstrations: a picture of the installed demonstration folder opens by its bare name.
printf '[Info]\nTitle=Installed\n[Script]\nImageOpen "Beach.jpg"\nImageSaveAs "%s"\n' \
    "$work/beach.png" >"$work/open.dsc"
status=0
timeout 60 "$exe" --play "$work/open.dsc" 2>"$work/stderr" || status=$?
[[ $status -eq 0 && -s $work/beach.png ]] ||
    fail "the installed program did not find its demonstration pictures: $(cat "$work/stderr")"

# Languages and help: a normal first start shows the demonstration browser under its translated
# title, and nothing else; its Getting Started button opens that page in the help window.
"$exe" &
pid=$!
browser=
for _ in $(seq 100); do
    browser=$(xdotool search --onlyvisible --name '^Demonstrations( — Lumivex)?$' 2>/dev/null |
        head -1 || true)
    [[ -n $browser ]] && break
    sleep 0.1
done
[[ -n $browser ]] || fail "the installed program did not show its browser (languages missing)"
sleep 0.5
xdotool search --onlyvisible --name '^Help( — Lumivex)?$' >/dev/null 2>&1 &&
    fail "the help window opened unasked at the first start"
# Alt+G: the button's mnemonic.
xdotool windowfocus --sync "$browser" key --clearmodifiers alt+g
found=
for _ in $(seq 100); do
    if xdotool search --onlyvisible --name '^Help( — Lumivex)?$' >/dev/null 2>&1; then
        found=1
        break
    fi
    sleep 0.1
done
[[ -n $found ]] || fail "the browser's Getting Started button showed no help (help missing)"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "installed tree: files, validators, demonstrations, languages and help found"
