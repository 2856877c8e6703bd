# Sourced by tests that run without a display: a private work folder $work, removed on exit, and
# fail. (Tests on a virtual X server get the same from xvfb_session.sh.)
# shellcheck shell=bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
