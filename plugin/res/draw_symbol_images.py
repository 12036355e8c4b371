#!/usr/bin/python3
"""Draws the symbol images of control sequences into this folder.

Each bitmap (160.bmp to 203.bmp) is the glyph that the product's own symbol
fonts ("Zorvik Quorvex Symbol A" to "D") carry for one name of the
symbol-image table, rasterised at an em of EM pixels into a monochrome
packed bitmap (1 bit a pixel, colour 0 black ink, colour 1 white paper).
All bitmaps share one frame: ASCENT rows above the baseline and DESCENT
rows below it, and the glyph's advance width. The image node reads the
same numbers (format/TFmtImageNode.h) to place and scale them: keep both
in step.

The glyphs are filled with the non-zero winding rule at 4 x 4 samples a
pixel; a pixel is ink when at least 5 of its 16 samples are, which keeps
hairlines of about a third of a pixel.

Run it again after the fonts change:
    /usr/bin/python3 plugin/res/draw_symbol_images.py build/debug/lib/quorvex/Fonts
"""

import math
import os
import struct
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE_B = os.path.join(HERE, "..", "..", "fonts", "symbol-table-b.txt")

EM = 32
ASCENT = 28
DESCENT = 12
SAMPLES = 4
INK_SAMPLES = 5
SYMBOL_BASE = 0xF000
FONT_FILES = {6: "zorvikqvsya.otf", 7: "zorvikqvsyb.otf", 8: "zorvikqvsyc.otf", 9: "zorvikqvsyd.otf"}

# One name for each bitmap number; the other names that share a number
# (triangleleft 193, triangleright 194, Vert 164) show the same picture.
IMAGES = {
    160: "hookrightarrow", 161: "mapsto", 162: "natural", 163: "wr", 164: "parallel",
    165: "updownarrow", 166: "Updownarrow", 167: "oint", 168: "simeq", 175: "mp",
    176: "hbar", 177: "varrho", 181: "hookleftarrow", 182: "vartheta", 183: "doteq",
    184: "rightleftharpoons", 185: "rightharpoonup", 186: "rightharpoondown",
    187: "leftharpoonup", 188: "leftharpoondown", 189: "longmapsto", 190: "leadsto",
    191: "bigtriangleup", 192: "bigtriangledown", 193: "lhd", 194: "rhd", 195: "imath",
    196: "ll", 197: "gg", 198: "models", 199: "smile", 200: "frown", 201: "coprod",
    202: "asymp", 203: "flat",
}


def read_table_b():
    rows = {}
    with open(TABLE_B, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts or parts[0].startswith("#") or len(parts) < 4:
                continue
            rows[parts[0]] = (int(parts[2]), int(parts[3]))  # the last row of a name wins
    return rows


class PolygonPen(BasePen):
    """Flattens a glyph outline into closed polygons of font units."""

    def __init__(self, glyphSet):
        super().__init__(glyphSet)
        self.polygons = []
        self.current = []

    def _moveTo(self, p):
        self._flush()
        self.current = [p]

    def _lineTo(self, p):
        self.current.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self.current[-1]
        for i in range(1, 17):
            t = i / 16
            u = 1 - t
            self.current.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                                 u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))

    def _qCurveToOne(self, p1, p2):
        p0 = self.current[-1]
        for i in range(1, 17):
            t = i / 16
            u = 1 - t
            self.current.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                                 u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))

    def _closePath(self):
        self._flush()

    def _endPath(self):
        self._flush()

    def _flush(self):
        if len(self.current) > 2:
            self.polygons.append(self.current)
        self.current = []


def rasterise(polygons, width, units_per_em):
    """Rows top to bottom of booleans (True = ink) of the frame."""
    height = ASCENT + DESCENT
    scale = EM / units_per_em
    edges = []
    for poly in polygons:
        for i in range(len(poly)):
            (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
            # Font units to frame pixels: y grows downwards from the top row.
            a = (x0 * scale, ASCENT - y0 * scale)
            b = (x1 * scale, ASCENT - y1 * scale)
            if a[1] != b[1]:
                edges.append((a, b))
    counts = [[0] * width for _ in range(height)]
    for sy in range(height * SAMPLES):
        y = (sy + 0.5) / SAMPLES
        crossings = []
        for (a, b) in edges:
            lo, hi = (a, b) if a[1] < b[1] else (b, a)
            if lo[1] <= y < hi[1]:
                x = lo[0] + (y - lo[1]) * (hi[0] - lo[0]) / (hi[1] - lo[1])
                crossings.append((x, 1 if b[1] > a[1] else -1))
        crossings.sort()
        winding = 0
        row = counts[sy // SAMPLES]
        for k in range(len(crossings) - 1):
            winding += crossings[k][1]
            if winding == 0:
                continue
            start, end = crossings[k][0], crossings[k + 1][0]
            for sx in range(max(0, math.ceil(start * SAMPLES - 0.5)), min(width * SAMPLES, math.ceil(end * SAMPLES - 0.5))):
                row[sx // SAMPLES] += 1
    return [[c >= INK_SAMPLES for c in row] for row in counts]


def packed_bitmap_file(rows):
    """A BMP file of 1 bit a pixel: colour 0 black (ink), colour 1 white."""
    height = len(rows)
    width = len(rows[0])
    stride = (width + 31) // 32 * 4
    bits = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray(stride)
        for x, ink in enumerate(row):
            if not ink:
                line[x // 8] |= 0x80 >> (x % 8)
        bits += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(bits), 2835, 2835, 2, 2)
    colours = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    offset = 14 + len(header) + len(colours)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + colours + bytes(bits)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_symbol_images.py FONTS_DIR")
    fonts_dir = sys.argv[1]
    table = read_table_b()
    fonts = {}
    for number, name in sorted(IMAGES.items()):
        slot, code = table[name]
        if slot not in fonts:
            fonts[slot] = TTFont(os.path.join(fonts_dir, FONT_FILES[slot]))
        font = fonts[slot]
        glyph_name = font["cmap"].getcmap(3, 0).cmap[SYMBOL_BASE + code]
        glyph_set = font.getGlyphSet()
        pen = PolygonPen(glyph_set)
        glyph_set[glyph_name].draw(pen)
        units = font["head"].unitsPerEm
        advance = font["hmtx"][glyph_name][0]
        width = max(1, round(advance * EM / units))
        rows = rasterise(pen.polygons, width, units)
        if not any(any(r) for r in rows):
            sys.exit("%s (%d) draws no ink" % (name, number))
        ys = [p[1] for poly in pen.polygons for p in poly]
        if max(ys) * EM / units > ASCENT or -min(ys) * EM / units > DESCENT:
            sys.exit("%s (%d) does not fit the frame" % (name, number))
        with open(os.path.join(HERE, "%d.bmp" % number), "wb") as f:
            f.write(packed_bitmap_file(rows))


if __name__ == "__main__":
    main()
