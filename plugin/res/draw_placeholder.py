#!/usr/bin/python3
"""Draws the placeholder picture (bitmap 121) into this folder.

An image whose file is still on its way, or could not be fetched, shows
this picture in its place: a 77 by 50 light grey ground with a frame one
pixel wide of middle grey. It is a bitmap of 8 bits a pixel with a colour
table of two entries, stored bottom-up.

Run it again after changing the drawing:
    /usr/bin/python3 plugin/res/draw_placeholder.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

WIDTH = 77
HEIGHT = 50
GROUND = (224, 224, 224)  # index 0
FRAME = (128, 128, 128)   # index 1


def draw():
    """The picture as rows of colour indexes from the top."""
    return [[1 if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1) else 0 for x in range(WIDTH)]
            for y in range(HEIGHT)]


def bmp(rows):
    """A BMP file of 8 bits a pixel, rows stored bottom-up."""
    stride = (WIDTH + 3) // 4 * 4
    bits = bytearray()
    for row in reversed(rows):
        bits += bytes(row) + bytes(stride - WIDTH)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in (GROUND, FRAME))
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(bits), 2835, 2835, 2, 2)
    offset = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + table + bytes(bits)


def main():
    with open(os.path.join(HERE, "121.bmp"), "wb") as f:
        f.write(bmp(draw()))


if __name__ == "__main__":
    main()
