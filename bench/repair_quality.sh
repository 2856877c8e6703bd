#!/usr/bin/env bash
# Repair quality against peers: damages real photographs with seven kinds of masks (discs of 8,
# 16, 32 and 64 px, scratches, specks, a 5 % blob), destroys the damaged pixels, repairs them
# with lumivex-repair (--mode auto, search, smooth) and OpenCV (Telea, Navier-Stokes), and prints
# PSNR, SSIM and the detail ratio per kind and method, then the speed and memory of each method
# on a 20 MP photograph, as Markdown tables; writes one PNG of crops per kind to bench/quality/.
# See bench/README.md ("Repair quality against peers").
#
#   bench/repair_quality.sh
#
# Environment: LUMIVEX_REPAIR (the lumivex-repair to measure; default: build it in
# LUMIVEX_BENCH_BUILD, default build-bench), LUMIVEX_BENCH_PHOTOS (photo folder, default
# BUILD/photos), LUMIVEX_BENCH_JOBS (build jobs), LUMIVEX_BENCH_LOCK (a file to hold with flock
# while building), LUMIVEX_BENCH_WAIT (seconds each timed command waits at most for idle cores,
# default 30), LUMIVEX_QUALITY_ONLY (only these pictures, e.g. "stream cat"; "none" for none),
# LUMIVEX_QUALITY_DISCS (discs of each size per picture, default 4), LUMIVEX_QUALITY_SCRATCHES
# (scratches per picture, default 4), LUMIVEX_QUALITY_SPEED (0: no speed rows),
# LUMIVEX_QUALITY_CROPS (the picture the crops come from, default stream; "none" for no crops),
# LUMIVEX_QUALITY_THREADS (--threads for lumivex-repair; default every core),
# LUMIVEX_QUALITY_LIMIT (seconds a method may take on one mask before it is stopped and its row
# marked; default 120).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVEX_BENCH_BUILD:-$root/build-bench}
photos=${LUMIVEX_BENCH_PHOTOS:-$build/photos}
wait_limit=${LUMIVEX_BENCH_WAIT:-30}
jobs=${LUMIVEX_BENCH_JOBS:-$(nproc)}
only=${LUMIVEX_QUALITY_ONLY:-}
discs_each=${LUMIVEX_QUALITY_DISCS:-4}
scratch_count=${LUMIVEX_QUALITY_SCRATCHES:-4}
speed=${LUMIVEX_QUALITY_SPEED:-1}
crops_from=${LUMIVEX_QUALITY_CROPS:-stream}
limit=${LUMIVEX_QUALITY_LIMIT:-120}
threads=()
[[ -n "${LUMIVEX_QUALITY_THREADS:-}" ]] && threads=(--threads "$LUMIVEX_QUALITY_THREADS")
python=/usr/bin/python3 # Debian's, which has python3-opencv
tool=$root/bench/repair_quality.py
kinds=(disc8 disc16 disc32 disc64 scratches specks blob)
modes=(auto search smooth)
started=$SECONDS

[[ $# -eq 0 ]] || {
    echo "usage: $0 (settings in the environment, see the script's head)" >&2
    exit 2
}

# --- What the run needs ----------------------------------------------------------------------
# shellcheck source=bench/bench_setup.sh
source "$root/bench/bench_setup.sh"
install_missing python3-opencv python3-numpy imagemagick time
if [[ -n "${LUMIVEX_REPAIR:-}" ]]; then
    repair=$LUMIVEX_REPAIR
    [[ -x "$repair" ]] || { echo "LUMIVEX_REPAIR=$repair is not an executable" >&2; exit 1; }
else
    build_bench_target lumivex-repair
    repair=$build/bin/lumivex-repair
fi
"$repair" --help >/dev/null || { echo "$repair does not run" >&2; exit 1; }
# The engine's source, when the binary sits in a build tree of a checkout: the last commit that
# changed src/, and whether src/ has changes on top (the build may be older than either).
engine=unknown
if checkout=$(git -C "$(dirname "$repair")" rev-parse --show-toplevel 2>/dev/null); then
    engine="src/ of $(git -C "$checkout" log -1 --format=%h -- src)"
    git -C "$checkout" diff --quiet HEAD -- src || engine+=" with uncommitted changes"
fi

"$root/bench/fetch_quality_photos.sh" "$photos" >&2

work=$build/quality-run
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"

# Repairs INPUT's MASK into OUTPUT with METHOD (auto, search, smooth: lumivex-repair with that
# mode's own --grow; telea, ns: OpenCV); the log (ALGO_SECONDS, areas left unchanged) goes to
# OUTPUT.log. Areas left unchanged are accepted (--partial): the scores show them. The command
# runs under the words in $timer, if any, and is stopped after $limit seconds (status 124, no
# OUTPUT).
timer=()
run_method() {
    local method=$1 input=$2 mask=$3 output=$4 status=0
    rm -f "$output"
    case $method in
    auto | search | smooth)
        "${timer[@]}" timeout "$limit" "$repair" "$input" "$mask" "$output" --mode "$method" \
            --partial --timing "${threads[@]}" >"$output.log" 2>&1 || status=$? ;;
    *) "${timer[@]}" timeout "$limit" "$python" "$tool" opencv "$method" "$input" "$mask" \
        "$output" >"$output.log" 2>&1 || status=$? ;;
    esac
    if [[ $status == 124 ]]; then
        echo "stopped after $limit s: $method on $mask" >&2
        rm -f "$output"
    elif [[ $status != 0 ]]; then
        cat "$output.log" >&2
    fi
    return "$status"
}

# --- Quality ---------------------------------------------------------------------------------
quality=$work/quality.tsv
: >"$quality"
while read -r name file use; do
    [[ -z "$name" || "$name" == \#* || $use != quality ]] && continue
    [[ -z "$only" || " $only " == *" $name "* ]] || continue
    picture=$photos/$file
    dir=$work/$name
    mkdir -p "$dir"
    [[ -f "$dir/masks.txt" ]] ||
        "$python" "$tool" masks "$picture" "$dir" --discs "$discs_each" \
            --scratches "$scratch_count" >"$dir/masks.txt"
    for kind in "${kinds[@]}"; do
        "$python" "$tool" destroy "$picture" "$dir/$kind.png" "$dir/$kind-damaged.png"
        results=()
        for method in "${modes[@]}" telea ns; do
            status=0
            run_method "$method" "$dir/$kind-damaged.png" "$dir/$kind.png" \
                "$dir/$kind-$method.png" || status=$?
            if [[ $status == 0 ]]; then
                results+=("$method=$dir/$kind-$method.png")
            elif [[ $status == 124 ]]; then
                printf '%s\t%s\t%s\tstopped\n' "$name" "$kind" "$method" >>"$quality"
            else
                exit 1
            fi
        done
        "$python" "$tool" score "$picture" "$dir/$kind.png" "$dir/$kind-damaged.png" \
            "${results[@]}" | sed "s/^/$name\t$kind\t/" >>"$quality"
        if [[ $name == "$crops_from" && ${#results[@]} == 5 ]]; then
            mkdir -p "$root/bench/quality"
            "$python" "$tool" crop "$picture" "$dir/$kind.png" "clean=$picture" \
                "damaged=$dir/$kind-damaged.png" "auto=$dir/$kind-auto.png" \
                "search=$dir/$kind-search.png" "smooth=$dir/$kind-smooth.png" \
                "Telea=$dir/$kind-telea.png" "NS=$dir/$kind-ns.png" \
                --out "$root/bench/quality/$kind.png" >&2
            # 256 colours (no dithering) keep the crops small enough for the repository.
            # No date chunks: the same run writes the same files.
            convert "$root/bench/quality/$kind.png" +dither -colors 256 \
                -define png:exclude-chunks=date,time "PNG8:$root/bench/quality/$kind.png"
        fi
    done
    echo "done: $name ($((SECONDS - started)) s)" >&2
done <"$photos/quality.tsv"
quality_seconds=$((SECONDS - started))

# --- Speed on 20 MP --------------------------------------------------------------------------
speed_rows=$work/speed.tsv
: >"$speed_rows"
if [[ $speed != 0 ]]; then
    picture=$photos/speed-20mp.png
    dir=$work/20mp
    mkdir -p "$dir"
    [[ -f "$dir/masks.txt" ]] || "$python" "$tool" masks "$picture" "$dir" --speed >"$dir/masks.txt"
    for kind in specks+scratches disc64 blob; do
        "$python" "$tool" destroy "$picture" "$dir/$kind.png" "$dir/$kind-damaged.png"
        for method in "${modes[@]}" telea ns; do
            out=$dir/$kind-$method.png
            others_ticks=0 all_ticks=0
            timer=(/usr/bin/time -f '%e %M' -o "$dir/time.txt")
            status=0
            measured run_method "$method" "$dir/$kind-damaged.png" "$dir/$kind.png" "$out" ||
                status=$?
            timer=()
            [[ $status == 0 || $status == 124 ]] || exit 1
            # /usr/bin/time's last line: an ended command adds a line before it.
            read -r whole peak < <(tail -n 1 "$dir/time.txt")
            algo=$(sed -n 's/^ALGO_SECONDS=//p' "$out.log")
            [[ $status == 124 ]] && algo=stopped
            unchanged=$(grep -c 'left unchanged' "$out.log" || true)
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$kind" "$method" "$algo" "$whole" "$peak" \
                "$unchanged" "$(others_share)" >>"$speed_rows"
            echo "done: 20mp $kind $method" >&2
        done
    done
fi

# --- The tables ------------------------------------------------------------------------------
echo
echo "Engine: $repair ($engine). Machine: $(nproc) cores," \
    "$(lscpu | sed -n 's/^Model name: *//p');" \
    "OpenCV $("$python" -c 'import cv2; print(cv2.__version__)')." \
    "Quality part $quality_seconds s, whole run $((SECONDS - started)) s."
echo
"$python" "$tool" tables "$quality" "$speed_rows"
