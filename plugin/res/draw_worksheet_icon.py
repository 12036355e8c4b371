#!/usr/bin/python3
"""Draws the spreadsheet picture (bitmap 158) into this folder.

A named worksheet spreadsheet shows this picture in its corner cell, where
a click evaluates the spreadsheet: a 16 by 16 white sheet with a dark
outline, a blue header row and column, grey cell lines, and a green
triangle in the body cell at the lower right that says "run". It is a
colour bitmap of 24 bits a pixel, which the image node draws as it stands,
one screen pixel for each of its pixels.

Run it again after changing the drawing:
    /usr/bin/python3 plugin/res/draw_worksheet_icon.py
"""

import os

from draw_note_icon import bmp

HERE = os.path.dirname(os.path.abspath(__file__))

SIZE = 16
HEADER = 4      # the header row's height and the header column's width
CELL_LINES = (4, 9)  # body lines after the header, both ways

PAPER = (255, 255, 255)
OUTLINE = (48, 48, 64)
HEADING = (118, 150, 214)
GRID = (176, 176, 176)
RUN = (36, 150, 64)


def draw():
    """The picture as rows from the top, each a list of (r, g, b)."""
    rows = [[PAPER] * SIZE for _ in range(SIZE)]
    last = SIZE - 1
    for y in range(SIZE):
        for x in range(SIZE):
            if x in (0, last) or y in (0, last):
                rows[y][x] = OUTLINE
            elif x < HEADER or y < HEADER:
                rows[y][x] = HEADING
            elif x in CELL_LINES or y in CELL_LINES:
                rows[y][x] = GRID
    # The run triangle, pointing right, in the cell below and right of the
    # last grid lines.
    for y in range(10, 15):
        reach = 2 - abs(y - 12)
        for x in range(11, 12 + reach):
            rows[y][x] = RUN
    return rows


def main():
    with open(os.path.join(HERE, "158.bmp"), "wb") as f:
        f.write(bmp(draw()))


if __name__ == "__main__":
    main()
