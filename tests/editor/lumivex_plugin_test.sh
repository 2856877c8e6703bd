#!/usr/bin/env bash
# A host program's round trip under a virtual X server: the host writes an exchange file and
# starts the real program with it; OK (Ctrl+Enter) writes the picture back and exits with 0,
# Cancel (Ctrl+W) leaves the file alone and exits with -1. Then a photograph opened from the
# command line must really show on the screen.
set -euo pipefail
exe=$(realpath "$1")
photo=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/../support/xvfb_session.sh"

# An exchange file of 5 × 3 pixels with 4 bytes per pixel (the fourth unused) and rows of 20.
write_exchange() {
    perl -e '
        my ($w, $h, $bpp) = (5, 3, 4);
        my $stride = $w * $bpp;
        print "PSPF", pack("l<*", 32, 3, 0, 0, $w, $h, $stride, $bpp);
        for my $y (0 .. $h - 1) {
            print pack("C*", map { (40 * $_, 60 * $y, 200, 7) } 0 .. $w - 1);
        }' >"$1"
}

start() { # file, expected window title
    "$exe" "$1" &
    pid=$!
    window=
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "the window \"$2\" did not appear"
    xdotool windowfocus --sync "$window"
    close_startup_browser
    sleep 0.5
}

finish() { # expected exit status
    local status=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end"
    wait "$pid" || status=$?
    pid=
    [[ $status -eq $1 ]] || fail "exit status $status, expected $1"
}

# Cancel: the file stays as the host wrote it; -1 reaches the host as 255.
write_exchange "$work/cancel.tmp"
cp "$work/cancel.tmp" "$work/cancel.orig"
start "$work/cancel.tmp" "Lumivex Plug-in"
xdotool key --clearmodifiers ctrl+w
finish 255
cmp -s "$work/cancel.tmp" "$work/cancel.orig" || fail "Cancel changed the exchange file"

# OK: the picture comes back with 3 bytes per pixel, rows padded to 4 bytes.
write_exchange "$work/ok.tmp"
start "$work/ok.tmp" "Lumivex Plug-in"
xdotool key --clearmodifiers ctrl+Return
finish 0
expected=$(perl -e '
    my ($w, $h) = (5, 3);
    my $stride = 16;
    my $out = "PSPF" . pack("l<*", 32, 3, 0, 0, $w, $h, $stride, 3);
    for my $y (0 .. $h - 1) {
        $out .= pack("C*", map { (40 * $_, 60 * $y, 200) } 0 .. $w - 1) . "\0";
    }
    print unpack("H*", $out);')
actual=$(od -An -tx1 -v "$work/ok.tmp" | tr -d ' \n')
[[ "$actual" == "$expected" ]] || fail "the written-back file differs: $actual"

# A photograph from the command line is on the screen.
cp "$photo" "$work/photo.ppm"
start "$work/photo.ppm" "photo.ppm - Lumivex"
import -window root "$work/screen.png"
# The window's own controls have a few hundred colours; the photograph has thousands.
colours=$(convert "$work/screen.png" -format '%k' info:)
[[ $colours -gt 5000 ]] || fail "the screen shows only $colours colours: no photograph"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
