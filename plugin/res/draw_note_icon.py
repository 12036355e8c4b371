#!/usr/bin/python3
"""Draws the note icon (bitmap 204) into this folder.

A note shows in the text as this picture: a 16 by 16 sheet of yellow paper
with a dark outline, its top right corner folded over, and three grey lines
of writing. It is a colour bitmap of 24 bits a pixel, which the image node
draws as it stands, one screen pixel for each of its pixels.

Run it again after changing the drawing:
    /usr/bin/python3 plugin/res/draw_note_icon.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SIZE = 16
FOLD = 5  # the folded corner's side

PAGE = (255, 255, 255)
PAPER = (255, 233, 122)
FOLD_PAPER = (230, 196, 64)
OUTLINE = (120, 88, 16)
WRITING = (128, 128, 128)


def draw():
    """The picture as rows from the top, each a list of (r, g, b)."""
    rows = [[PAGE] * SIZE for _ in range(SIZE)]
    right = SIZE - 1
    bottom = SIZE - 1
    for y in range(SIZE):
        for x in range(SIZE):
            # Above the fold's diagonal the page shows through.
            cut = x - (right - FOLD)
            if cut > 0 and y < cut:
                continue
            on_edge = x == 0 or y == 0 or x == right or y == bottom or (cut > 0 and y == cut)
            in_fold = x > right - FOLD and y <= FOLD and not on_edge
            if on_edge:
                rows[y][x] = OUTLINE
            elif in_fold and (x == right - FOLD + 1 or y == FOLD):
                # The folded flap's own edges.
                rows[y][x] = OUTLINE
            elif in_fold and y > cut:
                rows[y][x] = FOLD_PAPER
            else:
                rows[y][x] = PAPER
    for y, length in ((5, 6), (8, 11), (11, 9)):
        for x in range(3, 3 + length):
            if rows[y][x] == PAPER:
                rows[y][x] = WRITING
    return rows


def bmp(rows):
    """A BMP file of 24 bits a pixel, rows stored bottom-up."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    bits = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        bits += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + bytes(bits)


def main():
    with open(os.path.join(HERE, "204.bmp"), "wb") as f:
        f.write(bmp(draw()))


if __name__ == "__main__":
    main()
