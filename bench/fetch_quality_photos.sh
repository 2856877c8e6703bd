#!/usr/bin/env bash
# Fetches the photographs of the repair-quality benchmark from Debian packages:
# fetch_quality_photos.sh [FOLDER] (default: build-bench/photos, or $LUMIVEX_BENCH_PHOTOS).
# Writes quality-*.png (six photographs of 0.1-1 megapixels), speed-20mp.png (5472x3648) and
# quality.tsv (the list). Nothing is redone when the pictures are already there. See
# bench/README.md for the sources and licences.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/debian_photos.sh
source "$root/bench/debian_photos.sh"
use_photo_folder "${1:-${LUMIVEX_BENCH_PHOTOS:-$root/build-bench/photos}}"
install_missing imagemagick
unpack lomiri-wallpapers-16.04
unpack lomiri-wallpapers-20.04
unpack python3-skimage
lomiri16=$out/packages/lomiri-wallpapers-16.04/usr/share/backgrounds
lomiri20=$out/packages/lomiri-wallpapers-20.04/usr/share/backgrounds
skimage=$out/packages/python3-skimage/usr/lib/python3/dist-packages/skimage/data

# Wallpapers (3-13 MP camera photographs) reduced with Lanczos to about 1 MP, so that a run
# stays short; scikit-image's sample photographs as they are.
make_picture "$lomiri16/life_by_Aitzol_Berasategi.jpg" quality-stream.png \
    -filter Lanczos -resize '1224x816!'
make_picture "$lomiri16/picosdeeuropa_by_Aitzol_Berasategi.jpg" quality-peaks.png \
    -filter Lanczos -resize '1088x816!'
make_picture "$lomiri16/Dragonfly_by_Bolly.jpg" quality-leaves.png \
    -filter Lanczos -resize '1088x816!'
make_picture "$skimage/astronaut.png" quality-astronaut.png
make_picture "$skimage/coffee.png" quality-coffee.png
make_picture "$skimage/chelsea.png" quality-cat.png
# 20 MP for the speed rows: the largest real photograph (6028x3391) cut to 3:2 (its left
# 5087x3391) and enlarged (Lanczos) by 1.076 to 5472x3648, a 20 MP camera's size.
make_picture "$lomiri20/Kleiber_by_Lukas_Baubkus.jpg" speed-20mp.png \
    -crop 5087x3391+0+0 +repage -filter Lanczos -resize '5472x3648!'

cat >"$out/quality.tsv" <<'LIST'
# name	file	use
stream	quality-stream.png	quality
peaks	quality-peaks.png	quality
leaves	quality-leaves.png	quality
astronaut	quality-astronaut.png	quality
coffee	quality-coffee.png	quality
cat	quality-cat.png	quality
20mp	speed-20mp.png	speed
LIST
