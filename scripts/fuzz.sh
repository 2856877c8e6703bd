#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while:
#   fuzz.sh [seconds per target] [target...]
# Without targets, all of them run one after the other. Findings land in build-fuzz/ as
# crash-*, leak-* or timeout-* files; each corpus grows in build-fuzz/corpus-TARGET.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(sdf_reader_fuzzer language_file_fuzzer picture_decoder_fuzzer
    exchange_project_fuzzer lossless_jpeg_fuzzer repair_engine_fuzzer demo_script_fuzzer
    help_page_fuzzer host_exchange_fuzzer)
"$root/scripts/install-deps.sh"
command -v clang++ >/dev/null || { echo "clang++ is needed for fuzzing (apt-get install clang)" >&2; exit 1; }
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DLUMIVEX_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/build-fuzz"
# A finding ends that target's run, not the others'; the status says whether any had one.
failed=()
for target in "${targets[@]}"; do
    corpus=$root/build-fuzz/corpus-$target
    mkdir -p "$corpus"
    echo "== $target ($seconds s)"
    "$root/build-fuzz/bin/$target" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$root/fuzz/seeds/$target" ||
        failed+=("$target")
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "findings in: ${failed[*]} (see build-fuzz/crash-*, leak-*, timeout-*)" >&2
    exit 1
fi
