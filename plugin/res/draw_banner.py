#!/usr/bin/python3
"""Draws the daily banners (bitmaps 157 and 159) into this folder.

The banner shows for a few seconds when the plug-in starts, at most once a
day: bitmap 157 on ordinary days, bitmap 159 on every fifth day of the year.
Both are 8-bit pictures with a colour table of their own (the banner makes
its palette from it), 320 by 120 pixels: a shaded band, the product name in
large square letters, and a row of small marks below it; 157 in blues, 159
in warm golds with a border of stars.

Run it again after changing the drawing:
    /usr/bin/python3 plugin/res/draw_banner.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

WIDTH, HEIGHT = 320, 120
SHADES = 200  # palette entries 0..199 hold the background's shades

# 5 by 7 letters of the product name, '#' for ink; a letter may reach
# two rows lower (the tail of the q).
LETTERS = {
    "q": [".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
}


def palette(dark, light, ink, mark):
    """256 entries: the shades from dark to light, then ink and mark."""
    entries = []
    for i in range(SHADES):
        t = i / (SHADES - 1)
        entries.append(tuple(round(d + (l - d) * t) for d, l in zip(dark, light)))
    entries.append(ink)   # SHADES
    entries.append(mark)  # SHADES + 1
    while len(entries) < 256:
        entries.append((0, 0, 0))
    return entries


def draw(stars):
    """Rows from the top, each a list of palette indexes."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            # A diagonal shading, lighter towards the top right.
            t = (x / WIDTH) * 0.6 + (1 - y / HEIGHT) * 0.4
            row.append(min(SHADES - 1, int(t * SHADES)))
        rows.append(row)
    ink, mark = SHADES, SHADES + 1
    scale = 6
    word = "quorvex"
    left = (WIDTH - (len(word) * 6 - 1) * scale) // 2
    top = 12
    for n, letter in enumerate(word):
        for gy, line in enumerate(LETTERS[letter]):
            for gx, c in enumerate(line):
                if c != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        rows[top + gy * scale + dy][left + (n * 6 + gx) * scale + dx] = ink
    # A row of small diamonds under the name.
    for n in range(9):
        cx, cy = 40 + n * 30, 100
        for dy in range(-4, 5):
            for dx in range(-4 + abs(dy), 5 - abs(dy)):
                rows[cy + dy][cx + dx] = mark
    if stars:
        # Stars along the border.
        for x in range(8, WIDTH - 4, 16):
            for cx, cy in ((x, 5), (x, HEIGHT - 6)):
                for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
                    rows[cy + dy][cx + dx] = mark
    return rows


def write(name, rows, colours):
    stride = (WIDTH + 3) & ~3
    bits = b""
    for row in reversed(rows):
        bits += bytes(row) + b"\0" * (stride - WIDTH)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + table + bits)


def main():
    write("157.bmp", draw(False), palette((10, 30, 80), (120, 170, 230), (255, 255, 255), (250, 210, 80)))
    write("159.bmp", draw(True), palette((90, 40, 0), (245, 200, 90), (255, 255, 250), (255, 255, 255)))


if __name__ == "__main__":
    main()
