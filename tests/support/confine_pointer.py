#!/usr/bin/env python3
"""Holds the X pointer inside a small window at the top left corner of the screen, as a window
system that puts the pointer somewhere else than a program sends it: a warp beyond the window
stops at its edge. Writes "ready" to the file READY once the pointer is held, then waits until
it is killed.
    confine_pointer.py READY"""
import ctypes
import signal
import sys
import time

GRAB_MODE_ASYNC = 1
GRAB_SUCCESS = 0
BUTTON_PRESS_MASK = 1 << 2


def main():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("confine_pointer.py: no X display")
    window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 40, 40, 0,
                                     0, 0)
    x11.XMapWindow(display, window)
    x11.XSync(display, False)
    # The window must be viewable before it can hold the pointer.
    for _ in range(100):
        if x11.XGrabPointer(display, window, False, BUTTON_PRESS_MASK, GRAB_MODE_ASYNC,
                            GRAB_MODE_ASYNC, window, 0, 0) == GRAB_SUCCESS:
            break
        time.sleep(0.05)
    else:
        sys.exit("confine_pointer.py: the pointer could not be held")
    x11.XSync(display, False)
    with open(sys.argv[1], "w", encoding="ascii") as ready:
        ready.write("ready\n")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        time.sleep(1)


main()
