#!/usr/bin/env bash
# Every tool panel and dialog in the three languages on a 1366 × 768 screen of a virtual X
# server, with no text cut; with LUMIVEX_SCREENSHOTS set, their pictures go to that folder.
# Then the same with a dark palette (pictures named dark-…), and the windows' fit on the screen
# scaled as at 120 dpi.
set -euo pipefail
tests=$(realpath "$1")
export LUMIVEX_XVFB_SCREEN=1366x768x24
source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"
QT_QPA_PLATFORM=xcb "$tests" || fail "a text is cut (see above)"
QT_QPA_PLATFORM=xcb LUMIVEX_DARK=1 "$tests" || fail "with a dark palette (see above)"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$tests" --gtest_filter='TLayout.TheWindowAndTheHelpWindowFitTheScreen' ||
    fail "at 120 dpi a window does not fit the screen (see above)"
