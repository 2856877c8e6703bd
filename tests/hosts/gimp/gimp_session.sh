# Sourced by the GIMP batch tests: $gimp (GIMP's console program; the test is skipped with 77
# when GIMP is not installed), a private work folder $work removed on exit, and fail.
# shellcheck shell=bash
gimp=$(command -v gimp-console-2.10 || command -v gimp-console || true)
if [[ -z $gimp ]]; then
    echo "SKIP: GIMP is not installed (apt-get install gimp libgimp2.0-dev)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
