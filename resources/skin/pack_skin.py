#!/usr/bin/env python3
"""Packs the installer's skin and draws its icon.

    pack_skin.py --zip skin.zip --icon installer.ico [--images DIR] [--layouts DIR]

Every picture of the skin is drawn here from the palette below (flat shapes,
anti-aliased through signed distances and supersampling), so the installer's
look changes in one place: edit PALETTE and rebuild. The window layouts
(*.xml beside this script) name palette colours as @name@ (for example
textcolor="@text@"); they are replaced by "#AARRGGBB" when the zip is made,
and an unknown name stops the build with nothing written. --images also
writes every picture as a PNG file into DIR, for people to look at;
--layouts takes the layouts from another folder than the script's own.

Python 3 standard library only: PNG through zlib and struct, the zip through
zipfile, the icon as classic 32-bit DIB entries.
"""
import argparse
import math
import pathlib
import re
import struct
import sys
import zipfile
import zlib
from xml.etree import ElementTree

# ---- the palette: every colour of the skin ---------------------------------
# RRGGBB, or AARRGGBB where a colour is translucent.
PALETTE = {
    'accent': '1677FF',          # main buttons, links, check marks, progress
    'accent_hot': '4096FF',
    'accent_pushed': '0958D9',
    'accent_soft': 'E8F1FF',     # tinted backgrounds
    'accent_deep': '0B3FA8',     # the far end of the logo's gradient
    'text': '1F2329',            # titles and body text
    'text_secondary': '5C6370',  # hints and secondary lines
    'text_muted': '9AA0A8',      # glyphs at rest, grey hints
    'text_disabled': 'B4B9C0',
    'on_accent': 'FFFFFF',       # text and glyphs on the accent colour
    'surface': 'FFFFFF',         # window backgrounds
    'surface_alt': 'F5F7FA',     # quiet panels
    'hover': 'EEF1F5',           # the ground of a hovered glyph button
    'pressed': 'E1E6ED',
    'border': 'D5DAE1',          # boxes and secondary buttons
    'border_hot': 'A9B4C4',
    'line': 'E6E9EE',            # separators
    'disabled_fill': 'EDEFF2',
    'success': '1FA463',
    'warning': 'F5A524',
    'danger': 'E5484D',
    'danger_pushed': 'C8353A',
    'tip_fill': 'FFF1F0',        # the mask's warning tip
    'tip_border': 'FFC9C5',
    'tip_text': 'DF3636',
}


def rgba(name, alpha=1.0):
    """A palette colour as straight (r, g, b, a) floats in 0..1."""
    text = PALETTE[name]
    value = int(text, 16)
    a = ((value >> 24) & 0xFF) / 255.0 if len(text) == 8 else 1.0
    return ((value >> 16 & 0xFF) / 255.0, (value >> 8 & 0xFF) / 255.0, (value & 0xFF) / 255.0, a * alpha)


def skin_colour(name):
    """A palette colour as the skin writes it: #AARRGGBB."""
    text = PALETTE[name]
    return '#' + (text if len(text) == 8 else 'FF' + text).upper()


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


# ---- signed distances (negative inside), in pixels -------------------------

def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_round_rect(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def sd_segment(ax, ay, bx, by, r):
    """A stroke from a to b with round caps, r half its width."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return d


def sd_polyline(points, r):
    return union(*[sd_segment(*points[i], *points[i + 1], r) for i in range(len(points) - 1)])


def sd_polygon(points):
    n = len(points)

    def d(x, y):
        best = float('inf')
        sign = 1.0
        j = n - 1
        for i in range(n):
            (xi, yi), (xj, yj) = points[i], points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
            c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * math.sqrt(best)
    return d


def sd_ring(cx, cy, r, width):
    circle = sd_circle(cx, cy, r)
    return lambda x, y: abs(circle(x, y)) - width / 2


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def rotated(shape, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: shape(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


# ---- the canvas: premultiplied float RGBA ----------------------------------

class Canvas:
    def __init__(self, width, height, samples=3):
        self.width, self.height = width, height
        # Subsamples per axis: small pictures take 3 x 3, big flat ones 1.
        self.samples = samples
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, shape, paint, box=None, opacity=1.0):
        """Source-over of a shape; paint is a colour or a function (x, y) -> colour."""
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        n = self.samples
        offsets = [(i + 0.5) / n for i in range(n)]
        for y in range(y0, y1):
            row = y * self.width
            for x in range(x0, x1):
                # A pixel whose centre lies farther than its half diagonal
                # from the edge is wholly inside or outside.
                centre = shape(x + 0.5, y + 0.5)
                if centre >= 0.75:
                    continue
                if centre <= -0.75:
                    cover = opacity
                else:
                    cover = 0.0
                    for oy in offsets:
                        for ox in offsets:
                            # Each subsample is itself anti-aliased over its own width.
                            cover += min(1.0, max(0.0, 0.5 - shape(x + ox, y + oy) * n))
                    cover = cover / (n * n) * opacity
                if cover <= 0.0:
                    continue
                r, g, b, a = paint(x + 0.5, y + 0.5) if callable(paint) else paint
                a *= cover
                dst = self.px[row + x]
                keep = 1.0 - a
                dst[0] = r * a + dst[0] * keep
                dst[1] = g * a + dst[1] * keep
                dst[2] = b * a + dst[2] * keep
                dst[3] = a + dst[3] * keep

    def png(self):
        return encode_png(self.width, self.height, self.rgba_bytes())

    def rgba_bytes(self):
        out = bytearray()
        for r, g, b, a in self.px:
            if a <= 0.0:
                out += b'\0\0\0\0'
                continue
            out += bytes((to_byte(r / a), to_byte(g / a), to_byte(b / a), to_byte(a)))
        return bytes(out)


def to_byte(v):
    return max(0, min(255, int(round(v * 255))))


def linear(x0, y0, x1, y1, c0, c1):
    """A linear gradient from c0 at (x0, y0) to c1 at (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def paint(x, y):
        return mix(c0, c1, max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2)))
    return paint


# ---- file formats ----------------------------------------------------------

def encode_png(width, height, rgba_bytes):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    stride = width * 4
    raw = b''.join(b'\0' + rgba_bytes[y * stride:(y + 1) * stride] for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def encode_ico(canvases):
    """Classic icon entries: a 32-bit bottom-up DIB with its AND mask each."""
    entries, images = [], []
    offset = 6 + 16 * len(canvases)
    for c in canvases:
        w, h = c.width, c.height
        pixels = c.rgba_bytes()
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = pixels[(y * w + x) * 4:(y * w + x) * 4 + 4]
                xor += bytes((b, g, r, a))
        mask_stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(w):
                if pixels[(y * w + x) * 4 + 3] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        data = header + bytes(xor) + bytes(mask)
        entries.append(struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(data), offset))
        images.append(data)
        offset += len(data)
    return struct.pack('<HHH', 0, 1, len(canvases)) + b''.join(entries) + b''.join(images)


# ---- the pictures ----------------------------------------------------------

PICTURES = {}


def picture(name):
    def register(draw):
        PICTURES[name] = draw
        return draw
    return register


def pill(width, height, fill, border=None):
    c = Canvas(width, height)
    r = height / 2
    if border:
        c.fill(sd_round_rect(0, 0, width, height, r), rgba(border))
        c.fill(sd_round_rect(1, 1, width - 1, height - 1, r - 1), rgba(fill))
    else:
        c.fill(sd_round_rect(0, 0, width, height, r), rgba(fill))
    return c


# Main buttons (btn1) and secondary buttons (btn2): pills 80 x 32, drawn as
# nine-grids with corner='20,0,20,0'.
for state, fill in (('normal', 'accent'), ('hot', 'accent_hot'), ('pushed', 'accent_pushed'),
                    ('disabled', 'disabled_fill')):
    picture('btn1_%s' % state)(lambda fill=fill: pill(80, 32, fill))
    # The start page's install button: the same, taller.
    picture('btn_install_%s' % state)(lambda fill=fill: pill(120, 48, fill))
for state, fill, border in (('normal', 'surface', 'border'), ('hot', 'surface_alt', 'border_hot'),
                            ('pushed', 'pressed', 'border_hot'), ('disabled', 'surface_alt', 'line')):
    picture('btn2_%s' % state)(lambda fill=fill, border=border: pill(80, 32, fill, border))


def glyph_button(size, ground, draw_glyph, glyph_colour):
    c = Canvas(size, size)
    if ground:
        c.fill(sd_round_rect(0, 0, size, size, 6), rgba(ground))
    draw_glyph(c, rgba(glyph_colour))
    return c


def cross(c, colour, centre, half, width):
    cx, cy = centre
    c.fill(union(sd_segment(cx - half, cy - half, cx + half, cy + half, width / 2),
                 sd_segment(cx - half, cy + half, cx + half, cy - half, width / 2)), colour)


for state, ground, colour in (('normal', None, 'text_muted'), ('hot', 'danger', 'on_accent'),
                              ('pushed', 'danger_pushed', 'on_accent'), ('disabled', None, 'line')):
    picture('close_%s' % state)(lambda g=ground, k=colour: glyph_button(
        24, g, lambda c, col: cross(c, col, (12, 12), 4.5, 1.6), k))
for state, ground, colour in (('normal', None, 'text_muted'), ('hot', 'hover', 'text'),
                              ('pushed', 'pressed', 'text'), ('disabled', None, 'line')):
    picture('minimal_%s' % state)(lambda g=ground, k=colour: glyph_button(
        24, g, lambda c, col: c.fill(sd_segment(7, 12.5, 17, 12.5, 0.8), col), k))

for state, alpha in (('normal', 0.55), ('pressed', 1.0)):
    picture('tips_close_%s' % state)(lambda a=alpha: glyph_button(
        14, None, lambda c, col: cross(c, rgba('tip_text', a), (7, 7), 3, 1.4), 'tip_text'))


def folder_glyph(c, colour, x, y, w, h):
    """A flat folder: the tab, then the body, with a light lip between."""
    c.fill(union(sd_round_rect(x, y, x + w * 0.45, y + h * 0.4, 1.5),
                 sd_round_rect(x, y + h * 0.18, x + w, y + h, 2)), colour)
    c.fill(sd_round_rect(x + 1.2, y + h * 0.36, x + w - 1.2, y + h * 0.36 + 1.1, 0.5), rgba('surface', 0.55))


for state, colour in (('normal', 'text_muted'), ('hot', 'accent'), ('pushed', 'accent_pushed'),
                      ('disabled', 'line')):
    picture('folder_%s' % state)(lambda k=colour: glyph_button(
        24, None, lambda c, col: folder_glyph(c, col, 5, 6.5, 14, 11), k))


def box(width, height, radius, fill, border):
    c = Canvas(width, height)
    c.fill(sd_round_rect(0, 0, width, height, radius), rgba(border))
    c.fill(sd_round_rect(1, 1, width - 1, height - 1, radius - 1), rgba(fill))
    return c


# The folder row's and the text fields' box: corner='5,5,5,5'.
picture('folder_bk')(lambda: box(24, 24, 5, 'surface', 'border'))
picture('edit_focused')(lambda: box(24, 24, 5, 'surface', 'accent'))


def check_box(fill, border, checked, mark='on_accent'):
    c = Canvas(16, 16)
    c.fill(sd_round_rect(0.5, 0.5, 15.5, 15.5, 3.5), rgba(border))
    if not checked:
        c.fill(sd_round_rect(1.5, 1.5, 14.5, 14.5, 2.5), rgba(fill))
    else:
        c.fill(sd_round_rect(0.5, 0.5, 15.5, 15.5, 3.5), rgba(fill))
        c.fill(sd_polyline([(4.2, 8.2), (6.9, 10.8), (11.8, 5.4)], 0.9), rgba(mark))
    return c


picture('checkbox_normal')(lambda: check_box('surface', 'border_hot', False))
picture('checkbox_hot')(lambda: check_box('surface', 'accent', False))
picture('checkbox_disabled')(lambda: check_box('surface_alt', 'line', False))
picture('checkbox_checked')(lambda: check_box('accent', 'accent', True))
picture('checkbox_checked_hot')(lambda: check_box('accent_hot', 'accent_hot', True))


def chevron(up, colour):
    c = Canvas(12, 12)
    y0, y1 = (7.5, 4.5) if up else (4.5, 7.5)
    c.fill(sd_polyline([(3, y0), (6, y1), (9, y0)], 0.85), rgba(colour))
    return c


for state, colour in (('normal', 'text_secondary'), ('hot', 'accent')):
    picture('arrow_down_%s' % state)(lambda k=colour: chevron(False, k))
    picture('arrow_up_%s' % state)(lambda k=colour: chevron(True, k))


def bar(paint):
    """A progress bar's track or fill, 8 high: corner='4,4,4,4'."""
    c = Canvas(16, 8)
    c.fill(sd_round_rect(0, 0, 16, 8, 4), paint)
    return c


picture('progress_bk')(lambda: bar(rgba('line')))
# The fill lighter along its top, so the bar reads as raised.
picture('progress_fore')(lambda: bar(linear(0, 0, 0, 8, rgba('accent_hot'), rgba('accent'))))


@picture('info_bg_warning')
def info_bg_warning():
    # A soft bubble with a faint shadow in its last rows: corner='16,16,16,20'.
    c = Canvas(48, 48)
    for i in range(4):
        c.fill(sd_round_rect(1 + i * 0.5, 2 + i, 47 - i * 0.5, 45 + i * 0.6, 11), rgba('text', 0.025))
    c.fill(sd_round_rect(0, 0, 48, 44, 8), rgba('tip_border'))
    c.fill(sd_round_rect(1, 1, 47, 43, 7), rgba('tip_fill'))
    return c


def round_badge(size, fill):
    c = Canvas(size, size)
    m = size / 2
    c.fill(sd_circle(m, m, m - 2), rgba(fill))
    return c, m


@picture('warn')
def warn():
    c, m = round_badge(56, 'warning')
    white = rgba('on_accent')
    c.fill(sd_segment(m, 16, m, 31, 2.9), white)
    c.fill(sd_circle(m, 39.5, 3.1), white)
    return c


@picture('success')
def success():
    c, m = round_badge(56, 'success')
    c.fill(sd_polyline([(17, 28.5), (24.5, 36), (39, 21)], 2.7), rgba('on_accent'))
    return c


@picture('diskFull')
def disk_full():
    # A drive with its fill line in the warning red, and a badge.
    c = Canvas(56, 56)
    c.fill(sd_round_rect(6, 14, 50, 42, 7), rgba('text_secondary'))
    c.fill(sd_round_rect(9, 17, 47, 39, 4.5), rgba('surface_alt'))
    c.fill(sd_round_rect(12, 31, 44, 35, 2), rgba('danger'))
    c.fill(sd_circle(40, 23, 2.2), rgba('success'))
    c.fill(sd_segment(14, 23, 30, 23, 1.2), rgba('border_hot'))
    c.fill(sd_circle(44, 42, 10), rgba('surface'))
    c.fill(sd_circle(44, 42, 8.5), rgba('danger'))
    c.fill(sd_segment(44, 37.5, 44, 42.5, 1.4), rgba('on_accent'))
    c.fill(sd_circle(44, 46, 1.5), rgba('on_accent'))
    return c


@picture('file')
def file_icon():
    # A page with a folded corner on a tinted disc: what is about to be installed.
    c = Canvas(56, 56)
    c.fill(sd_circle(28, 28, 27), rgba('accent_soft'))
    page = [(17, 11), (33, 11), (41, 19), (41, 45), (17, 45)]
    c.fill(sd_polygon(page), rgba('accent'))
    c.fill(sd_polygon([(19, 13), (32, 13), (39, 20), (39, 43), (19, 43)]), rgba('surface'))
    c.fill(sd_polygon([(32, 11), (41, 20), (32, 20)]), rgba('accent'))
    for y in (26, 31, 36):
        c.fill(sd_segment(23, y, 35 if y != 36 else 30, y, 1.1), rgba('accent', 0.55))
    return c


def logo(c, x, y, size):
    """The product's mark: a white quill on a rounded accent tile."""
    r = size * 0.23
    c.fill(sd_round_rect(x, y, x + size, y + size, r),
           linear(x, y, x + size, y + size, rgba('accent_hot'), rgba('accent_deep')))
    cx, cy = x + size * 0.5, y + size * 0.5
    # The vane: two circles' lens, turned 45 degrees; a little fuller at
    # icon sizes, where the tile's edge eats more of it.
    reach = 0.45 if size >= 24 else 0.5
    lens = intersect(sd_circle(cx - size * 0.33, cy, size * reach), sd_circle(cx + size * 0.33, cy, size * reach))
    vane = rotated(lens, cx, cy, 45)
    c.fill(vane, rgba('on_accent'))
    # The shaft through it, running out to the nib at the lower left.
    k = size * 0.27
    c.fill(sd_segment(cx + k, cy - k, cx - k * 1.25, cy + k * 1.25, max(0.6, size * 0.022)),
           linear(x, y, x + size, y + size, rgba('accent_hot'), rgba('accent_deep')))
    c.fill(sd_segment(cx - k * 0.95, cy + k * 0.95, cx - k * 1.35, cy + k * 1.35, max(0.6, size * 0.03)),
           rgba('on_accent'))


def decorated_ground(c, top, bottom):
    """A calm tinted ground with two large faint discs; everything fades out
    towards the lower edge, so the picture ends in the window's own colour."""
    w, h = c.width, c.height
    c.fill(lambda x, y: -1.0, linear(0, 0, 0, h, rgba(top), rgba(bottom)))

    def fading(alpha):
        colour = rgba('accent', alpha)
        return lambda x, y: colour[:3] + (colour[3] * max(0.0, min(1.0, (h - y) / (h * 0.45))),)
    c.fill(sd_circle(w * 0.92, -h * 0.05, h * 0.55), fading(0.07), (w * 0.92 - h * 0.6, 0, w, h))
    c.fill(sd_circle(w * 0.04, h * 0.95, h * 0.42), fading(0.06), (0, h * 0.5, w * 0.04 + h * 0.45, h))


@picture('start_banner')
def start_banner():
    c = Canvas(600, 230, samples=1)
    decorated_ground(c, 'accent_soft', 'surface')
    c.samples = 3
    logo(c, 252, 58, 96)
    return c


@picture('download_banner')
def download_banner():
    c = Canvas(600, 300, samples=1)
    decorated_ground(c, 'accent_soft', 'surface')
    c.samples = 2
    # Three soft rounded cards behind the mark: the product's windows.
    c.fill(sd_round_rect(150, 86, 330, 206, 14), rgba('surface', 0.9), (150, 86, 330, 206))
    c.fill(sd_round_rect(270, 70, 450, 190, 14), rgba('surface', 0.75), (270, 70, 450, 190))
    c.fill(sd_round_rect(162, 98, 250, 106, 4), rgba('accent', 0.18), (162, 98, 250, 106))
    c.fill(sd_round_rect(162, 114, 300, 120, 3), rgba('line'), (162, 114, 300, 120))
    c.fill(sd_round_rect(162, 126, 280, 132, 3), rgba('line'), (162, 126, 280, 132))
    c.fill(sd_round_rect(370, 156, 436, 176, 10), rgba('accent', 0.25), (370, 156, 436, 176))
    c.samples = 3
    logo(c, 256, 104, 88)
    return c


def app_icon(size):
    c = Canvas(size, size, samples=4)
    logo(c, 0, 0, size)
    return c


# ---- packing ---------------------------------------------------------------

TOKEN = re.compile(r'@([A-Za-z_]+)@')


def resolve_tokens(text, source):
    def replace(match):
        name = match.group(1)
        if name not in PALETTE:
            raise SystemExit('%s: unknown palette colour @%s@' % (source, name))
        return skin_colour(name)
    return TOKEN.sub(replace, text)


def pack(skin_dir, zip_path, images_dir):
    # A fixed time stamp: the same sources give the same zip.
    stamp = (2020, 1, 1, 0, 0, 0)
    files = {}
    layouts = sorted(skin_dir.glob('*.xml'))
    if not layouts:
        raise SystemExit('%s: no skin files' % skin_dir)
    for path in layouts:
        try:
            text = resolve_tokens(path.read_text(encoding='utf-8'), path.name)
            # A layout the window cannot parse ends the installer at start:
            # refuse it here instead.
            ElementTree.fromstring(text.encode('utf-8'))
        except UnicodeDecodeError as error:
            raise SystemExit('%s: not UTF-8 (%s)' % (path.name, error))
        except ElementTree.ParseError as error:
            raise SystemExit('%s: not well-formed XML (%s)' % (path.name, error))
        files[path.name] = text.encode('utf-8')
    for name in sorted(PICTURES):
        files[name + '.png'] = PICTURES[name]().png()
    if images_dir:
        images_dir.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            if name.endswith('.png'):
                (images_dir / name).write_bytes(data)
    tmp = zip_path.with_name(zip_path.name + '.tmp')
    with zipfile.ZipFile(tmp, 'w') as archive:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, files[name])
    tmp.replace(zip_path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--zip', required=True, type=pathlib.Path, help='the skin archive to write')
    parser.add_argument('--icon', required=True, type=pathlib.Path, help='the program icon to write')
    parser.add_argument('--images', type=pathlib.Path, help='also write every picture into this folder')
    parser.add_argument('--layouts', type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent,
                        help='the folder of the *.xml layouts (default: this script\'s)')
    args = parser.parse_args(argv)
    pack(args.layouts, args.zip, args.images)
    icon = encode_ico([app_icon(s) for s in (16, 32, 48)])
    args.icon.write_bytes(icon)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
