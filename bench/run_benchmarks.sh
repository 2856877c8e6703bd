#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench), fetches the test photographs, and repairs a
# disc of each brush diameter on each picture with lumivex-repair (1 and 2 threads) and with
# OpenCV's inpainting (Telea and Navier-Stokes), printing times, peak memory and PSNR as a
# Markdown table. See bench/README.md.
#
#   bench/run_benchmarks.sh [--google-benchmark]
#
# --google-benchmark  also runs lumivex_repair_bench and prints its medians
# Environment: LUMIVEX_BENCH_BUILD (build folder, default build-bench), LUMIVEX_BENCH_PHOTOS
# (photo folder, default BUILD/photos), LUMIVEX_BENCH_RUNS (runs of lumivex-repair per case,
# median taken; default 5), LUMIVEX_BENCH_JOBS (build jobs, default every core),
# LUMIVEX_BENCH_ONLY (only these pictures, e.g. "1mp 12mp"; default all: 1mp 12mp 24mp),
# LUMIVEX_BENCH_WAIT (seconds each measured command waits at most for idle cores; default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVEX_BENCH_BUILD:-$root/build-bench}
photos=${LUMIVEX_BENCH_PHOTOS:-$build/photos}
runs=${LUMIVEX_BENCH_RUNS:-5}
only=${LUMIVEX_BENCH_ONLY:-}
wait_limit=${LUMIVEX_BENCH_WAIT:-30}
jobs=${LUMIVEX_BENCH_JOBS:-$(nproc)}
diameters=(10 25 32 100)
python=/usr/bin/python3 # Debian's, which has python3-opencv

google=0
for arg in "$@"; do
    case $arg in
    --google-benchmark) google=1 ;;
    *) echo "usage: $0 [--google-benchmark]" >&2; exit 2 ;;
    esac
done

# --- What the run needs ----------------------------------------------------------------------
"$root/scripts/install-deps.sh"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Please run as root or install sudo." >&2; exit 1; }
    sudo=(sudo)
fi
missing=()
for p in python3-opencv python3-numpy imagemagick time; do
    [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] ||
        missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    apt_opts=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
    "${sudo[@]}" apt-get "${apt_opts[@]}" update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" install -y -q \
        --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_BENCH=ON \
    -DLUMIVEX_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target lumivex-repair lumivex_repair_bench

"$root/bench/fetch_photos.sh" "$photos"

# --- The runs --------------------------------------------------------------------------------
work=$build/bench-run
mkdir -p "$work/masks" "$work/out"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
repair=$build/bin/lumivex-repair

# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs lumivex-repair once: ours PICTURE MASK OUTPUT ARGS...; appends "<ALGO_SECONDS> <peak KB>"
# to $times (default $work/times.txt).
ours() {
    local picture=$1 mask=$2 output=$3
    shift 3
    measured /usr/bin/time -f %M -o "$work/peak.txt" "$repair" "$picture" "$mask" "$output" \
        --timing "$@" >"$work/repair.log" 2>&1 || { cat "$work/repair.log" >&2; return 1; }
    echo "$(sed -n 's/^ALGO_SECONDS=//p' "$work/repair.log") $(tail -n 1 "$work/peak.txt")" \
        >>"${times:-$work/times.txt}"
}

results=$work/results.tsv
: >"$results"
largest='' largest_picture=''
while read -r name file fx fy; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    [[ -z "$only" || " $only " == *" $name "* ]] || continue
    picture=$photos/$file
    size=$(identify -format '%wx%h' "$picture")
    largest=$name largest_picture=$picture
    for d in "${diameters[@]}"; do
        mask=$work/masks/$name-d$d.png
        [[ -f "$mask" ]] || "$root/bench/make_mask.sh" "$picture" "$d" "$fx" "$fy" "$mask"
        others_ticks=0 all_ticks=0
        row=("$name" "$size" "$d")
        # One and two threads in turns, so that both meet the same conditions on a shared host;
        # the speed-up is the median of each turn's ratio.
        : >"$work/times-1.txt"
        : >"$work/times-2.txt"
        for ((r = 0; r < runs; ++r)); do
            for t in 1 2; do
                times=$work/times-$t.txt ours "$picture" "$mask" "$work/out/$name-d$d-t$t.tif" \
                    --threads "$t"
            done
        done
        for t in 1 2; do
            row+=("$(cut -d' ' -f1 "$work/times-$t.txt" | median)"
                  "$(cut -d' ' -f2 "$work/times-$t.txt" | sort -g | tail -n 1)")
        done
        row+=("$(paste -d' ' "$work/times-1.txt" "$work/times-2.txt" |
            awk '{ print $1 / $3 }' | median)")
        same=no
        cmp -s "$work/out/$name-d$d-t1.tif" "$work/out/$name-d$d-t2.tif" && same=yes
        measured "$python" "$root/bench/opencv_inpaint.py" "$picture" "$mask" --grow 3 \
            --ours "$work/out/$name-d$d-t1.tif" >"$work/peers.txt"
        value() { sed -n "s/^$1 .*$2=\([^ ]*\).*/\1/p" "$work/peers.txt"; }
        row+=("$(value ours0 psnr)" "$(value ours0 untouched)" "$same"
              "$(value telea seconds)" "$(value telea psnr)"
              "$(value ns seconds)" "$(value ns psnr)" "$(others_share)")
        (IFS=$'\t'; echo "${row[*]}") >>"$results"
        echo "done: $name disc $d" >&2
    done
done <"$photos/photos.tsv"

# The plain step-by-step search once, on the largest picture with the 32-pixel disc.
others_ticks=0 all_ticks=0
: >"$work/times.txt"
ours "$largest_picture" "$work/masks/$largest-d32.png" "$work/out/$largest-d32-reference.tif" \
    --threads 1 --reference
read -r reference_seconds reference_peak <"$work/times.txt"
reference_others=$(others_share)
reference_same=no
cmp -s "$work/out/$largest-d32-reference.tif" "$work/out/$largest-d32-t1.tif" && reference_same=yes

# --- The tables ------------------------------------------------------------------------------
echo
echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)." \
    "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'); OpenCV" \
    "$("$python" -c 'import cv2; print(cv2.__version__)'); $runs runs of lumivex-repair per case" \
    "(median time, largest peak). Others: the share of the machine's CPU time that other" \
    "processes took while the row was measured (anything but 0% distorts its times)."
echo
echo "| Picture | Disc | Ours 1 thr (s) | Ours 2 thr (s) | 2 thr speed-up | Peak RSS 1 / 2 thr (MB) | Ours PSNR (dB) | Telea (s) | Telea PSNR (dB) | NS (s) | NS PSNR (dB) | Others |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
while IFS=$'\t' read -r name size d s1 m1 s2 m2 speedup psnr untouched same ts tp ns np others; do
    note=
    [[ $untouched == 1 ]] || note+=" (changed outside the mask!)"
    [[ $same == yes ]] || note+=" (1 and 2 threads differ!)"
    printf '| %s %s | %s px | %.3f | %.3f | %.2f | %d / %d | %s%s | %.3f | %s | %.3f | %s | %s |\n' \
        "$name" "$size" "$d" "$s1" "$s2" "$speedup" $((m1 / 1024)) $((m2 / 1024)) "$psnr" "$note" \
        "$ts" "$tp" "$ns" "$np" "$others"
done <"$results"
echo
printf 'Plain step-by-step search (--reference), %s, 32 px disc, 1 thread: %.3f s, peak RSS %d MB; same picture as the fast search: %s; others: %s.\n' \
    "$largest" "$reference_seconds" $((reference_peak / 1024)) "$reference_same" "$reference_others"

if [[ $google == 1 ]]; then
    echo
    : >"$work/google-benchmark.txt"
    while read -r name _; do
        [[ -z "$name" || "$name" == \#* ]] && continue
        [[ -z "$only" || " $only " == *" $name "* ]] || continue
        for d in "${diameters[@]}"; do
            json=$work/google-benchmark-$name-d$d.json
            others_ticks=0 all_ticks=0
            measured env LUMIVEX_BENCH_PHOTOS="$photos" "$build/bin/lumivex_repair_bench" \
                --benchmark_filter="/$name/d$d/" --benchmark_out="$json" \
                --benchmark_out_format=json --benchmark_enable_random_interleaving=true >&2
            echo "$json $(others_share)" >>"$work/google-benchmark.txt"
        done
    done <"$photos/photos.tsv"
    "$python" - "$work/google-benchmark.txt" <<'EOF'
import json
import sys

medians, others = {}, {}
for line in open(sys.argv[1]):
    path, share = line.split()
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        kind, picture, disc, threads = b["run_name"].split("/")[:4]
        medians[(picture, disc, kind, threads)] = b["real_time"]
        others[(picture, disc)] = share
rows = sorted({(p, d) for p, d, _, _ in medians},
              key=lambda r: (float(r[0].rstrip("mp")), int(r[1][1:])))
print("Google Benchmark, median of 5 (ms). Others: the share of the machine's CPU time that "
      "other processes took while the row's cases ran.")
print()
print("| Picture | Disc | Search 1 thr | Search 2 thr | Repair 1 thr | Repair 2 thr | Others |")
print("|---|---:|---:|---:|---:|---:|---:|")
for p, d in rows:
    cells = [medians.get((p, d, k, t)) for k in ("Search", "Repair")
             for t in ("threads:1", "threads:2")]
    figures = " | ".join(f"{c:.1f}" for c in cells)
    print(f"| {p} | {d[1:]} px | {figures} | {others[(p, d)]} |")
EOF
fi
