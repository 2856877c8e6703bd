#!/usr/bin/env bash
# Fetches the benchmark photographs from Debian packages and makes the 1, 12 and 24 megapixel
# test pictures: fetch_photos.sh [FOLDER] (default: build-bench/photos, or $LUMIVEX_BENCH_PHOTOS).
# Nothing is redone when the pictures are already there. See bench/README.md for the sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-${LUMIVEX_BENCH_PHOTOS:-$root/build-bench/photos}}
mkdir -p "$out"
out=$(cd "$out" && pwd)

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

need_packages imagemagick
unpack lomiri-wallpapers-16.04
unpack lomiri-wallpapers-20.04
backgrounds=$out/packages
small=$backgrounds/lomiri-wallpapers-16.04/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg
medium=$backgrounds/lomiri-wallpapers-16.04/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
large=$backgrounds/lomiri-wallpapers-20.04/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg

# Writes PNG $2 from $1 with the ImageMagick operations after them, through a temporary file.
make_picture() {
    local from=$1 to=$2
    shift 2
    [[ -f "$out/$to" ]] && return 0
    echo "Making $to"
    convert "$from" -strip "$@" -depth 8 -type TrueColor "PNG24:$out/$to.tmp"
    mv "$out/$to.tmp" "$out/$to"
}

# 1 MP: the 3088x2056 photograph reduced (Lanczos) to 1224x816.
make_picture "$small" photo-1mp.png -filter Lanczos -resize '1224x816!'
# 12 MP: the 4272x2848 photograph as it is.
make_picture "$medium" photo-12mp.png
# 24 MP: no package ships a photograph that large. The largest one (6028x3391) is cut to 3:2
# (its left 5087x3391, which keeps the bark and the bird) and enlarged (Lanczos) to 6000x4000.
make_picture "$large" photo-24mp.png -crop 5087x3391+0+0 +repage -filter Lanczos \
    -resize '6000x4000!'

# Each picture with the centre of the damage disc the benchmarks brush over (a textured place:
# rocks and water, grass, bark), as a fraction of the width and height.
cat >"$out/photos.tsv" <<'LIST'
# name	file	disc_x	disc_y
1mp	photo-1mp.png	0.50	0.50
12mp	photo-12mp.png	0.50	0.75
24mp	photo-24mp.png	0.25	0.50
LIST
for f in photo-1mp.png photo-12mp.png photo-24mp.png; do
    echo "$out/$f $(identify -format '%wx%h' "$out/$f")"
done
