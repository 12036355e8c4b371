#!/usr/bin/python3
"""A display operator placed by the formatter's rules sits where TeX puts it.

The formatter takes a variable-sized symbol in display style from its font
at size index 9 (twice the size), measures its glyph box and lowers it by
an eighth of that font's text-metric height (win ascent + win descent,
each scaled as GDI does with MulDiv). TeX centres a display operator on
the math axis (the AxisHeight of the source font's MATH table). The centre
of the formatter's glyph must lie within 5% of an em of that axis, for
every variable-sized symbol. The formatter's own axis, the height of the
"_MINUS" glyph, must lie as close. Rounding to whole units is a matter of
the output device, not of the fonts: the check is exact and at printer
resolutions.

Usage: display_operator_placement.py FONTS_DIR TABLE_B LATIN_MODERN_MATH
"""

import math
import sys
from fractions import Fraction

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

VARIABLE_SIZED = ["bigcap", "bigcup", "bigodot", "bigoplus", "bigotimes", "bigsqcup", "biguplus",
                  "bigvee", "bigwedge", "coprod", "int", "oint", "prod", "sum"]
TOLERANCE = Fraction(5, 100)


def mul_div(a, b, c):
    """Windows MulDiv: the product divided with rounding half away from zero."""
    q, r = divmod(abs(a * b), abs(c))
    if 2 * r >= abs(c):
        q += 1
    return q if (a * b >= 0) == (c > 0) else -q


def last_rows(table_path):
    rows = {}
    with open(table_path, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                rows[fields[0]] = (int(fields[2]), int(fields[3]))
    return rows


class SymbolFont:
    def __init__(self, path):
        self.font = TTFont(path)
        self.upm = self.font["head"].unitsPerEm
        self.os2 = self.font["OS/2"]
        self.cmap = {code - 0xF000: glyph for code, glyph in self.font["cmap"].getcmap(3, 0).cmap.items()}
        self.glyphs = self.font.getGlyphSet()

    def bounds(self, code):
        pen = BoundsPen(self.glyphs)
        self.glyphs[self.cmap[code]].draw(pen)
        _, y_min, _, y_max = pen.bounds
        return y_min, y_max

    def text_metric_height(self, em):
        return mul_div(self.os2.usWinAscent, em, self.upm) + mul_div(self.os2.usWinDescent, em, self.upm)

    def glyph_height_depth(self, code, em):
        """GetGlyphOutline's black box in whole units: origin y and the part below it."""
        y_min, y_max = self.bounds(code)
        return math.ceil(y_max * em / self.upm), max(math.ceil(-y_min * em / self.upm), 0)


def display_centre(font, code, em):
    """Centre above the baseline of the enlarged glyph, for a normal em of em units.

    With an em of 1 the measures are exact fractions; with a whole number
    of units they are rounded as GDI rounds them."""
    big = 2 * em  # size index 9
    if isinstance(em, int):
        height, depth = font.glyph_height_depth(code, big)
        lowering = font.text_metric_height(big) // 8
    else:
        y_min, y_max = font.bounds(code)
        height, depth = Fraction(y_max) * big / font.upm, Fraction(-y_min) * big / font.upm
        lowering = Fraction(font.os2.usWinAscent + font.os2.usWinDescent, font.upm) * big / 8
    return Fraction(height - depth - 2 * lowering, 2)


def main(fonts_dir, table_path, source_path):
    rows = last_rows(table_path)
    fonts = {slot: SymbolFont(f"{fonts_dir}/zorvikqvsy{'abcd'[slot - 6]}.otf") for slot in range(6, 10)}
    source = TTFont(source_path)
    axis = Fraction(source["MATH"].table.MathConstants.AxisHeight.Value, source["head"].unitsPerEm)
    failures = []

    # Exact measures, then whole units of a printer-sized em where rounding
    # stays well below the tolerance.
    for em in (Fraction(1), 240, 1000, 2048):
        tex_axis = axis * em
        minus_slot, minus_code = rows["_MINUS"]
        minus_font = fonts[minus_slot]
        if isinstance(em, int):
            minus_height = minus_font.glyph_height_depth(minus_code, em)[0]
        else:
            minus_height = Fraction(minus_font.bounds(minus_code)[1]) * em / minus_font.upm
        if abs(minus_height - tex_axis) > TOLERANCE * em:
            failures.append(f"em {em}: axis from _MINUS at {float(minus_height):.3f}, TeX's at {float(tex_axis):.3f}")
        for name in VARIABLE_SIZED:
            slot, code = rows[name]
            centre = display_centre(fonts[slot], code, em)
            if abs(centre - tex_axis) > TOLERANCE * em:
                failures.append(f"em {em}: {name} centred at {float(centre):.3f}, TeX's axis at {float(tex_axis):.3f}")
        if em == 1:
            print(f"sum centred at {float(display_centre(fonts[rows['sum'][0]], rows['sum'][1], em)):.4f} em, "
                  f"TeX's axis at {float(axis):.4f} em")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
