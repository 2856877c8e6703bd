# Sourced by the tests that drive the real program on a virtual X server. The sourcing script
# re-runs itself under xvfb-run (its arguments kept), then gets a private work folder $work,
# its own settings and runtime folders, a program process slot $pid killed on exit, and fail.
# -noreset: by default the server resets when its last client leaves, and drops any client
# still connecting at that moment (the program starting while an xdotool call ends).
if [[ -z "${LUMIVEX_UNDER_XVFB:-}" ]]; then
    exec env LUMIVEX_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
