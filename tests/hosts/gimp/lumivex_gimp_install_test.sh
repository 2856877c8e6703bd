#!/usr/bin/env bash
# The GIMP plug-in as a package installs it: `cmake --install` with DESTDIR and the prefix /usr
# puts it in usr/lib/gimp/2.0/plug-ins/lumivex-repair/ there, and GIMP, with a plug-in-path
# naming that folder, finds the procedure and its menu place. The Debian package holds it too.
#   lumivex_gimp_install_test.sh BUILD_FOLDER
# Exits 77 (skipped) when GIMP is not installed.
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/gimp_session.sh"

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install failed: $(tail -5 "$work/install.log")"
folder=$work/root/usr/lib/gimp/2.0/plug-ins
[[ -x $folder/lumivex-repair/lumivex-repair ]] || fail "the plug-in was not installed in $folder"
[[ -x $work/root/usr/bin/lumivex ]] || fail "the program was not installed beside it"

mkdir -p "$work/profile/gradients"
printf '(plug-in-path "%s:/usr/lib/gimp/2.0/plug-ins")\n' "$folder" >"$work/profile/gimprc"
env GIMP2_DIRECTORY="$work/profile" timeout 120 "$gimp" -i -d -f -b '
(let ((found (gimp-procedural-db-query "plug-in-lumivex-repair" "" "" "" "" "" ""))
      (menus (gimp-plugins-query "lumivex")))
  (gimp-message (string-append "FOUND " (number->string (car found))))
  (if (> (car menus) 0)
      (gimp-message (string-append "MENU " (car (cadr menus)) " TYPES "
                                   (car (list-ref menus 7))))))' -b '(gimp-quit 0)' \
    >"$work/gimp.log" 2>&1 || fail "GIMP failed: $(tail -5 "$work/gimp.log")"
grep -aq 'FOUND 1' "$work/gimp.log" || fail "GIMP does not know the procedure: $(tail -5 "$work/gimp.log")"
grep -aq 'MENU <Image>/Filters/Enhance/Repair in Lumivex... TYPES RGB\*, GRAY\*' "$work/gimp.log" ||
    fail "the menu place or image types differ: $(grep -a MENU "$work/gimp.log" || tail -5 "$work/gimp.log")"

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(tail -5 "$work/cpack.log")"
dpkg-deb -c "$work"/deb/*.deb >"$work/contents"
grep -q ' ./usr/lib/gimp/2.0/plug-ins/lumivex-repair/lumivex-repair$' "$work/contents" ||
    fail "the Debian package lacks the plug-in"
echo "PASS"
