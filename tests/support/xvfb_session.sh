# Sourced by the tests that drive the real program on a virtual X server. The sourcing script
# re-runs itself under xvfb-run (its arguments kept), then gets a private work folder $work,
# its own settings and runtime folders, a program process slot $pid killed on exit, and fail.
# -noreset: by default the server resets when its last client leaves, and drops any client
# still connecting at that moment (the program starting while an xdotool call ends).
if [[ -z "${LUMIVEX_UNDER_XVFB:-}" ]]; then
    exec env LUMIVEX_UNDER_XVFB=1 xvfb-run -a \
        -s "-screen 0 ${LUMIVEX_XVFB_SCREEN:-1280x1024x24} -noreset" "$0" "$@"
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

# The demonstration browser opens at start (until its box is unticked): closes it with Escape,
# and a help window too should one be open, and gives the focus back to the main window $window
# when there is one.
close_startup_browser() {
    local browser=
    for _ in $(seq 100); do
        browser=$(xdotool search --onlyvisible --name '^(Demonstrations|Demonstrationen|Демонстрации)( — Lumivex)?$' \
            2>/dev/null | head -1 || true)
        [[ -n "$browser" ]] && break
        sleep 0.1
    done
    [[ -n "$browser" ]] || fail "the demonstration browser did not open at start"
    xdotool windowfocus --sync "$browser" key Escape
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^(Demonstrations|Demonstrationen|Демонстрации)( — Lumivex)?$' \
            >/dev/null 2>&1 || break
        sleep 0.1
    done
    local help
    help=$(xdotool search --onlyvisible --name '^(Help|Hilfe|Справка)( — Lumivex)?$' 2>/dev/null | head -1 || true)
    [[ -n "$help" ]] && xdotool windowfocus --sync "$help" key Escape
    [[ -n "${window:-}" ]] && xdotool windowfocus --sync "$window"
    sleep 0.2
}

# A played script's sign that it has come to a point: `SetMinWindowSize 1200, 950` makes the
# main window at least 1200 pixels wide. Waits at most SECONDS for it, then presses KEY in that
# window ($window is set); false when the sign never came.
press_key_when_window_grows() { # seconds, key
    local width
    window=
    for _ in $(seq $(($1 * 10))); do
        [[ -n $window ]] || window=$(xdotool search --onlyvisible --name 'Lumivex' 2>/dev/null | head -1 || true)
        if [[ -n $window ]]; then
            width=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | sed -n 's/^WIDTH=//p' || true)
            if [[ ${width:-0} -ge 1200 ]]; then
                xdotool windowfocus --sync "$window" key "$2"
                return 0
            fi
        fi
        sleep 0.1
    done
    return 1
}

# Plays the script file with the program $exe; sets status and leaves the error stream in
# $work/stderr.
play() {
    status=0
    timeout 60 "$exe" --play "$1" 2>"$work/stderr" || status=$?
}

# Writes a script of the lines given, named NAME.dsc in $work, and prints its path.
script() { # name, lines...
    local file=$work/$1.dsc
    shift
    printf '[Info]\nTitle=Test\n[Script]\n' >"$file"
    printf '%s\n' "$@" >>"$file"
    echo "$file"
}
