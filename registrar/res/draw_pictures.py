#!/usr/bin/python3
"""Draws the registration program's pictures into this folder.

1135.bmp  the splash picture (500 x 340), whose colour table is the palette
          of the whole program
1136.bmp  the picture at the top right of two pages (145 x 131)
1137.bmp  the small picture at the bottom left of the pages (77 x 45)
1138.ico  the program's icon (32 x 32)

All are 8 bits a pixel with a full colour table; magenta (255, 0, 255) is
where a picture is see-through. Run it again after changing a drawing:
    /usr/bin/python3 registrar/res/draw_pictures.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The shared colour table: magenta first, then ramps of the colours the
# pictures use.
MAGENTA = (255, 0, 255)


def build_palette():
    colours = [MAGENTA, (0, 0, 0), (255, 255, 255)]
    for i in range(64):  # deep blue to sky blue
        t = i / 63
        colours.append((int(10 + 90 * t), int(30 + 130 * t), int(90 + 150 * t)))
    for i in range(48):  # amber to pale gold
        t = i / 47
        colours.append((int(200 + 55 * t), int(110 + 120 * t), int(20 + 120 * t)))
    for i in range(48):  # greys
        v = int(40 + 200 * i / 47)
        colours.append((v, v, v))
    for i in range(32):  # teal
        t = i / 31
        colours.append((int(0 + 60 * t), int(100 + 110 * t), int(110 + 100 * t)))
    while len(colours) < 256:
        colours.append((0, 0, 0))
    return colours


PALETTE = build_palette()


def nearest(rgb):
    best, best_d = 0, None
    for i, c in enumerate(PALETTE):
        if c == MAGENTA and rgb != MAGENTA:
            continue
        d = sum((a - b) ** 2 for a, b in zip(c, rgb))
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


_cache = {}


def index_of(rgb):
    if rgb not in _cache:
        _cache[rgb] = nearest(rgb)
    return _cache[rgb]


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, rgb):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = rgb

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = rgb

    def disc(self, cx, cy, r, rgb, inner=0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if inner <= d <= r:
                    self.put(x, y, rgb)


# A 5 x 7 capital alphabet for the lettering.
GLYPHS = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'C': ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'G': ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    'I': ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    'K': ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'Q': ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'Z': ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    ' ': ["00000"] * 7,
}


def text(canvas, x, y, words, scale, rgb, shadow=None):
    for ch in words:
        glyph = GLYPHS[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit != '1':
                    continue
                if shadow:
                    canvas.rect(x + gx * scale + 2, y + gy * scale + 2, x + (gx + 1) * scale + 2,
                                y + (gy + 1) * scale + 2, shadow)
                canvas.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, rgb)
        x += 6 * scale


def text_width(words, scale):
    return len(words) * 6 * scale - scale


def logo(canvas, cx, cy, r):
    """The maker's mark: an amber ring around a teal disc crossed by a Z."""
    canvas.disc(cx, cy, r, (250, 190, 70), inner=r * 0.72)
    canvas.disc(cx, cy, r * 0.72, (20, 140, 150))
    s = max(1, int(r / 6))
    half = int(r * 0.42)
    cx, cy = int(cx), int(cy)
    canvas.rect(cx - half, cy - half, cx + half, cy - half + s, (255, 255, 255))
    canvas.rect(cx - half, cy + half - s, cx + half, cy + half, (255, 255, 255))
    steps = 2 * half
    for k in range(steps):
        x = cx + half - 1 - k
        y = cy - half + k
        canvas.rect(x - s // 2, y, x - s // 2 + s, y + 1, (255, 255, 255))


def splash():
    w, h = 500, 340
    c = Canvas(w, h, (0, 0, 0))
    for y in range(h):
        t = y / (h - 1)
        rgb = (int(10 + 60 * t), int(30 + 90 * t), int(90 + 110 * t))
        for x in range(w):
            c.px[y][x] = rgb
    # Faint rings behind the mark.
    for k, r in enumerate(range(60, 260, 28)):
        c.disc(120, 150, r, (30 + 6 * k, 70 + 8 * k, 140 + 8 * k), inner=r - 2)
    logo(c, 120, 150, 70)
    text(c, 215, 110, "ZORVIK", 7, (255, 255, 255), shadow=(10, 30, 90))
    text(c, 217, 185, "PRODUCT", 3, (250, 200, 90))
    text(c, 217, 215, "REGISTRATION", 3, (250, 200, 90))
    text(c, w - text_width("QUORVEX", 2) - 16, h - 30, "QUORVEX", 2, (200, 220, 250))
    for x in range(w):
        c.px[0][x] = c.px[h - 1][x] = (250, 190, 70)
    for y in range(h):
        c.px[y][0] = c.px[y][w - 1] = (250, 190, 70)
    return c


def machine():
    """A computer on a desk, see-through around it."""
    w, h = 145, 131
    c = Canvas(w, h, MAGENTA)
    c.rect(15, 8, 131, 86, (60, 60, 60))        # monitor case
    c.rect(21, 14, 125, 80, (20, 60, 130))      # screen
    for y in range(14, 80):
        t = (y - 14) / 65
        c.rect(21, y, 125, y + 1, (int(20 + 80 * t), int(60 + 120 * t), int(130 + 110 * t)))
    logo(c, 73, 47, 24)
    c.rect(63, 86, 83, 98, (90, 90, 90))        # stand
    c.rect(40, 98, 106, 104, (120, 120, 120))   # foot
    c.rect(10, 110, 136, 124, (200, 200, 200))  # keyboard
    for row in range(2):
        for key in range(12):
            x = 14 + key * 10
            y = 112 + row * 6
            c.rect(x, y, x + 8, y + 4, (110, 110, 110))
    return c


def small_mark():
    w, h = 77, 45
    c = Canvas(w, h, MAGENTA)
    logo(c, 22, 22, 19)
    text(c, 42, 19, "ZORVIK", 1, (20, 140, 150))
    return c


def icon():
    c = Canvas(32, 32, MAGENTA)
    logo(c, 15.5, 15.5, 15)
    return c


def dib(canvas, height_factor=1):
    rows = []
    row_bytes = (canvas.w + 3) // 4 * 4
    for y in range(canvas.h - 1, -1, -1):
        row = bytes(index_of(rgb) for rgb in canvas.px[y])
        rows.append(row + b"\0" * (row_bytes - canvas.w))
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h * height_factor, 1, 8, 0, row_bytes * canvas.h,
                         2835, 2835, 256, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + table + b"".join(rows)


def write_bmp(name, canvas):
    body = dib(canvas)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + 256 * 4)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + body)


def write_ico(name, canvas):
    image = dib(canvas, height_factor=2)
    mask_row = (canvas.w + 31) // 32 * 4
    mask = b""
    for y in range(canvas.h - 1, -1, -1):
        bits = bytearray(mask_row)
        for x, rgb in enumerate(canvas.px[y]):
            if rgb == MAGENTA:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    image += mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", canvas.w, canvas.h, 0, 0, 1, 8, len(image), 22)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    write_bmp("1135.bmp", splash())
    write_bmp("1136.bmp", machine())
    write_bmp("1137.bmp", small_mark())
    write_ico("1138.ico", icon())
