#!/usr/bin/env python3
"""The run command's shot taker: pictures of the whole screen, as a person
sees it, for the window driver's autopilot (tools/window_run, option
--screen-shots), which cannot take them from inside Wine.

  screen_shots.py --pictures <folder> --display D

Until it is ended, it answers every request the autopilot leaves in the
folder: for NN-<what>.screen.request, holding the screen rectangle of the
window it pictured ("left top width height"), it saves the screen
(import -window root) as NN-<what>.screen.png and the window's part of it,
with a margin for the window's shadow, as NN-<what>.window.png; then it
removes the request, which lets the autopilot go on. A shot that fails
leaves no picture; the request is removed all the same, and the reason is
written to standard error."""

import argparse
import glob
import os
import subprocess
import sys
import time

# Room around the window for its shadow.
MARGIN = 16
POLL_S = 0.05


def crop_box(rectangle, screen_size, margin=MARGIN):
    """The part of the screen to keep for a window's rectangle: the
    rectangle grown by the margin, inside the screen. None when nothing of
    it is on the screen."""
    left, top, width, height = rectangle
    screen_width, screen_height = screen_size
    x0 = max(0, left - margin)
    y0 = max(0, top - margin)
    x1 = min(screen_width, left + width + margin)
    y1 = min(screen_height, top + height + margin)
    if x1 <= x0 or y1 <= y0:
        return None
    return x0, y0, x1 - x0, y1 - y0


def read_request(path):
    with open(path, encoding="ascii") as request:
        parts = request.read().split()
    if len(parts) != 4:
        raise ValueError("%s holds no rectangle" % path)
    return tuple(int(part) for part in parts)


def screen_size(picture):
    out = subprocess.run(["identify", "-format", "%w %h", picture], check=True, capture_output=True, text=True)
    width, height = out.stdout.split()
    return int(width), int(height)


def answer(request, display):
    base = request[:-len(".screen.request")]
    screen = base + ".screen.png"
    try:
        rectangle = read_request(request)
        subprocess.run(["import", "-display", display, "-window", "root", screen], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        box = crop_box(rectangle, screen_size(screen))
        if box is not None:
            x, y, width, height = box
            subprocess.run(["convert", screen, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                            base + ".window.png"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except (OSError, ValueError, subprocess.CalledProcessError) as error:
        detail = getattr(error, "stderr", None)
        print("screen_shots: %s: %s%s" % (os.path.basename(request), error,
                                          (" (%s)" % detail.decode(errors="replace").strip()) if detail else ""),
              file=sys.stderr)
    finally:
        try:
            os.remove(request)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--display", required=True)
    args = parser.parse_args()
    while True:
        for request in sorted(glob.glob(os.path.join(args.pictures, "*.screen.request"))):
            answer(request, args.display)
        time.sleep(POLL_S)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
