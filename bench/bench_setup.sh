# What the benchmark scripts need before they measure, sourced by them: Debian packages and a
# Release build of one of the program's targets. The sourcing script sets root, build and jobs.
# shellcheck shell=bash

# Installs those of the Debian packages named that are missing (as root, or through sudo).
install_missing() {
    local missing=() p sudo=()
    for p in "$@"; do
        [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] ||
            missing+=("$p")
    done
    [[ ${#missing[@]} -gt 0 ]] || return 0
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "Please run as root or install sudo." >&2; exit 1; }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}" >&2
    local apt_opts=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
    "${sudo[@]}" apt-get "${apt_opts[@]}" update -q >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" install -y -q \
        --no-install-recommends "${missing[@]}" >&2
}

# Builds TARGET in $build (Release, with the benchmarks, without the tests), holding
# $LUMIVEX_BENCH_LOCK with flock meanwhile when it is set.
build_bench_target() {
    : "${root:?} ${build:?} ${jobs:?}"
    "$root/scripts/install-deps.sh" >&2
    local launcher=() lock=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_BENCH=ON \
        -DLUMIVEX_TESTS=OFF "${launcher[@]}" >/dev/null
    [[ -n "${LUMIVEX_BENCH_LOCK:-}" ]] && lock=(flock "$LUMIVEX_BENCH_LOCK" nice)
    "${lock[@]}" cmake --build "$build" -j "$jobs" --target "$1" >&2
}
