#!/usr/bin/env bash
# Saving a 24-megapixel photograph as PNG: the program's encoder on one and two threads and the
# encoder it replaced (lumivex_png_bench), beside Pillow and OpenCV (Debian's python3 with
# python3-pil and python3-opencv) on the same picture.
#   bench/png_save.sh [PHOTO] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVEX_BENCH_BUILD:-$root/build-bench}
photo=${1:-$build/photos/photo-24mp.png}
runs=${2:-3}
[[ -f "$photo" ]] || "$root/bench/fetch_photos.sh" "$build/photos"
need=()
for p in python3-pil python3-opencv; do
    [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] ||
        need+=("$p")
done
if [[ ${#need[@]} -gt 0 ]]; then
    sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install \
        -y -q --no-install-recommends "${need[@]}"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_BENCH=ON \
    -DLUMIVEX_TESTS=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache > /dev/null
cmake --build "$build" --target lumivex_png_bench > /dev/null
"$build/bin/lumivex_png_bench" "$photo" "$runs"
/usr/bin/python3 - "$photo" "$runs" <<'PY'
import os, statistics, sys, tempfile, time
import cv2
from PIL import Image
photo, runs = sys.argv[1], int(sys.argv[2])
image = Image.open(photo).convert("RGB")
array = cv2.imread(photo, cv2.IMREAD_COLOR)
out = os.path.join(tempfile.mkdtemp(), "out.png")
def measure(name, save):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        save()
        times.append(time.perf_counter() - start)
    print(f"{name:45s} {statistics.median(times):7.3f} s {os.path.getsize(out):11d} bytes")
measure("Pillow, compress_level 6 (its default)", lambda: image.save(out, compress_level=6))
measure("OpenCV, level 1 (its default)", lambda: cv2.imwrite(out, array))
measure("OpenCV, level 4", lambda: cv2.imwrite(out, array, [cv2.IMWRITE_PNG_COMPRESSION, 4]))
PY
