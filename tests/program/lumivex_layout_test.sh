#!/usr/bin/env bash
# Every tool panel and dialog in the three languages on a 1366 × 768 screen of a virtual X
# server, with no text cut; with LUMIVEX_SCREENSHOTS set, their pictures go to that folder.
set -euo pipefail
tests=$(realpath "$1")
export LUMIVEX_XVFB_SCREEN=1366x768x24
source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"
QT_QPA_PLATFORM=xcb "$tests" || fail "a text is cut (see above)"
