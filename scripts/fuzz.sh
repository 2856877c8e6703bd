#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while: fuzz.sh [seconds per target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/install-deps.sh"
command -v clang++ >/dev/null || { echo "clang++ is needed for fuzzing (apt-get install clang)" >&2; exit 1; }
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DLUMIVEX_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
for target in sdf_reader_fuzzer language_file_fuzzer picture_decoder_fuzzer exchange_project_fuzzer; do
    corpus=$root/build-fuzz/corpus-$target
    mkdir -p "$corpus"
    echo "== $target ($seconds s)"
    "$root/build-fuzz/bin/$target" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$root/fuzz/seeds/$target"
done
