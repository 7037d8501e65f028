#!/usr/bin/env python3
"""Window benchmark: a 600 x 400 skinned window built from a skin in a zip
(about 50 controls: nested layouts, nine-grid images, texts, gradients,
borders) against a window of the same size holding as many native STATIC and
BUTTON controls, side by side in one run of window_bench under Wine. It prints
the median of ROUNDS (default 20) for creation up to the first completed
paint and for one full repaint, the ratios ours / native, and how many
framework log lines the skinned window writes in each with a rough estimate
of their cost. Not a test: it only measures.

    B=build/x86_64 python3 bench/window_bench.py

Goals: creation and first paint at most 0.5 x the native window's, a full
repaint at most 1.0 x.
"""
import os
import struct
import subprocess
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib as bl  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "20"))
PROGRAM = os.path.join(bl.B, "tools", "window_bench", "window_bench.exe")


def png(width, height, pixel):
    """An RGBA PNG of the size, each pixel from pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def frame(x, y):
    """A 24 x 24 framed tile: a dark 3-pixel border around a light centre."""
    edge = x < 3 or y < 3 or x > 20 or y > 20
    return (40, 60, 90, 255) if edge else (230, 236, 244, 255)


def button(x, y):
    edge = x < 4 or y < 4 or x > 27 or y > 27
    return (20, 110, 200, 255) if edge else (60, 150, 235, 255)


def skin_xml():
    """Ten rows of four cells inside nested layouts: 51 controls."""
    cells = []
    for row in range(10):
        items = []
        for col in range(4):
            kind = (row * 4 + col) % 4
            if kind == 0:
                items.append('<Label text="Label %d.%d" textcolor="#FF203040" bordersize="1" '
                             'bordercolor="#FF8090A0"/>' % (row, col))
            elif kind == 1:
                items.append('<Control bkimage="file=\'frame.png\' corner=\'3,3,3,3\'"/>')
            elif kind == 2:
                items.append('<Control bkcolor="#FF3060C0" bkcolor2="#FFA0C0F0" gradient="hor"/>')
            else:
                items.append('<Label text="Text %d" bkimage="file=\'button.png\' corner=\'4,4,4,4\'" '
                             'align="center"/>' % row)
        cells.append('<HorizontalLayout height="34" childpadding="4">%s</HorizontalLayout>' % "".join(items))
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<Window size="600,400" caption="0,0,0,0">'
            '<Font id="0" name="Arial" size="12" default="true"/>'
            '<VerticalLayout bkcolor="#FFF4F6F8" inset="8,8,8,8" childpadding="2" bordersize="1" '
            'bordercolor="#FF405060">%s</VerticalLayout></Window>' % "".join(cells))


def make_zip():
    os.makedirs(bl.WORK, exist_ok=True)
    path = os.path.join(bl.WORK, "window_bench_skin.zip")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("skin.xml", skin_xml())
        z.writestr("frame.png", png(24, 24, frame))
        z.writestr("button.png", png(32, 32, button))
    return path


def main():
    if not os.path.exists(PROGRAM):
        sys.exit("build tools/window_bench first: " + PROGRAM)
    zip_path = make_zip()
    with bl.Wine():
        proc = subprocess.run([bl.WINE_RUN, PROGRAM, bl.winpath(zip_path), str(ROUNDS)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    sys.stdout.write(proc.stdout.decode(errors="replace"))
    sys.exit(proc.returncode)


if __name__ == "__main__":
    main()
