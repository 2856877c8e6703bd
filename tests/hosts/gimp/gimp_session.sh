# Sourced by the GIMP batch tests: $gimp (GIMP's console program; the test is skipped with 77
# when GIMP is not installed), and the work folder and fail of tests/support/work_folder.sh.
# shellcheck shell=bash
gimp=$(command -v gimp-console-2.10 || command -v gimp-console || true)
if [[ -z $gimp ]]; then
    echo "SKIP: GIMP is not installed (apt-get install gimp libgimp2.0-dev)"
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../support/work_folder.sh"
