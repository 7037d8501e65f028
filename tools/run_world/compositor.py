#!/usr/bin/env python3
"""Whether an X display has a compositing manager: the owner of the
display's _NET_WM_CM_S<screen> selection, which every compositing manager
takes. Without one, an X server shows the installer's layered windows (the
mask over the download page, the boxes' shadows) unblended: what should be
nearly clear is black.

  compositor.py check [--display D]             exit 0: one runs; 1: none; 2: no display
  compositor.py wait --display D [--timeout S] [--pid P]
      until one runs (exit 0), or S seconds pass or process P (the
      compositing manager being started) ends (1)

The display is D or $DISPLAY. Uses the system's libX11 through ctypes."""

import argparse
import ctypes
import ctypes.util
import os
import sys
import time


def _x11():
    try:
        x11 = ctypes.CDLL("libX11.so.6")
    except OSError:
        # Looking the library up asks the system's linker tools: seconds on a busy machine.
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultScreen.restype = ctypes.c_int
    x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def has_compositor(display):
    """True when a compositing manager runs on the display; None when the
    display cannot be opened."""
    x11 = _x11()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        return None
    try:
        screen = x11.XDefaultScreen(connection)
        atom = x11.XInternAtom(connection, b"_NET_WM_CM_S%d" % screen, 0)
        return x11.XGetSelectionOwner(connection, atom) != 0
    finally:
        x11.XCloseDisplay(connection)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A child that has ended but was not waited for yet counts as ended.
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("check", "wait"))
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--pid", type=int)
    args = parser.parse_args()
    if not args.display:
        print("compositor: no display given and DISPLAY is not set", file=sys.stderr)
        return 2
    deadline = time.monotonic() + (args.timeout if args.command == "wait" else 0)
    while True:
        found = has_compositor(args.display)
        if found is None:
            print("compositor: cannot open the display %s" % args.display, file=sys.stderr)
            return 2
        if found:
            return 0
        if args.command == "wait" and args.pid and not alive(args.pid):
            print("compositor: the compositing manager (process %d) ended" % args.pid, file=sys.stderr)
            return 1
        if time.monotonic() >= deadline:
            if args.command == "wait":
                print("compositor: no compositing manager on %s within %g s" % (args.display, args.timeout),
                      file=sys.stderr)
            return 1
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
