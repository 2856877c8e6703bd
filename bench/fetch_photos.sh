#!/usr/bin/env bash
# Fetches the benchmark photographs from Debian packages and makes the 1, 12 and 24 megapixel
# test pictures: fetch_photos.sh [FOLDER] (default: build-bench/photos, or $LUMIVEX_BENCH_PHOTOS).
# Nothing is redone when the pictures are already there. See bench/README.md for the sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/debian_photos.sh
source "$root/bench/debian_photos.sh"
use_photo_folder "${1:-${LUMIVEX_BENCH_PHOTOS:-$root/build-bench/photos}}"
install_missing imagemagick
unpack lomiri-wallpapers-16.04
unpack lomiri-wallpapers-20.04
backgrounds=$out/packages
small=$backgrounds/lomiri-wallpapers-16.04/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg
medium=$backgrounds/lomiri-wallpapers-16.04/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
large=$backgrounds/lomiri-wallpapers-20.04/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg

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
