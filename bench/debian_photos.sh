# shellcheck shell=bash
# Helpers for fetching photographs from Debian packages; sourced by fetch_photos.sh and
# fetch_quality_photos.sh, which set $out (the photo folder) first.
out=${out:?set out to the photo folder before sourcing debian_photos.sh}

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Please run as root or install sudo." >&2; exit 1; }
    sudo=(sudo)
fi
apt_opts=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)

# Installs the Debian packages given that are missing.
need_packages() {
    local missing=() p
    for p in "$@"; do
        [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] ||
            missing+=("$p")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get "${apt_opts[@]}" update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" install -y -q \
        --no-install-recommends "${missing[@]}"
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
