# shellcheck shell=bash
# Helpers for fetching photographs from Debian packages; sourced by fetch_photos.sh and
# fetch_quality_photos.sh, which set $root (the checkout) first and then name the photo folder
# with use_photo_folder.
# shellcheck source=bench/bench_setup.sh
source "${root:?set root to the checkout before sourcing debian_photos.sh}/bench/bench_setup.sh"

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt_opts=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)

# The folder the photographs go to ($out), made when missing.
use_photo_folder() {
    mkdir -p "$1"
    out=$(cd "$1" && pwd)
}

# Unpacks a Debian package (without installing it) into $out/packages/NAME.
unpack() {
    local name=$1 deb
    [[ -d "$out/packages/$name" ]] && return 0
    mkdir -p "$out/debs"
    deb=$(find "$out/debs" -name "${name}_*.deb" | head -n 1)
    if [[ -z "$deb" ]]; then
        (cd "$out/debs" && { apt-get "${apt_opts[@]}" download "$name" ||
            { "${sudo[@]}" apt-get "${apt_opts[@]}" update -q &&
                apt-get "${apt_opts[@]}" download "$name"; }; })
        deb=$(find "$out/debs" -name "${name}_*.deb" | head -n 1)
    fi
    rm -rf "$out/packages/$name.tmp"
    mkdir -p "$out/packages/$name.tmp"
    dpkg-deb -x "$deb" "$out/packages/$name.tmp"
    mv "$out/packages/$name.tmp" "$out/packages/$name"
}

# Writes PNG $2 from $1 with the ImageMagick operations after them, through a temporary file.
make_picture() {
    local from=$1 to=$2
    shift 2
    [[ -f "$out/$to" ]] && return 0
    echo "Making $to"
    convert "$from" -strip "$@" -depth 8 -type TrueColor "PNG24:$out/$to.tmp"
    mv "$out/$to.tmp" "$out/$to"
}
