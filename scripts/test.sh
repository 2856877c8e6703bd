#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in the normal build,
# once in the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

jobs=$(nproc)
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

"$root/scripts/build.sh" "$root/build-asan" -DLUMIVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900)
