#!/usr/bin/python3
"""Builds the product's own symbol fonts from Latin Modern Math, and the
C++ form of symbol table B from the same table file.

Each of the four fonts "Zorvik Quorvex Symbol A" to "D" (font slots 6 to 9)
carries, at the character codes that symbol table B gives, the base-size
glyphs of Latin Modern Math that the rows name. The glyph outlines are
copied unchanged (the few symbols the source lacks are made from its
outlines, see Recipe); the character map, the names and the vertical
metrics are the fonts' own:

- The character map is a Windows symbol map (platform 3, encoding 0) at
  U+F000 + code, so GDI-style callers reach the glyphs by raw 8-bit codes
  and the fonts realise with the symbol character set.
- The vertical metrics are TeX's design lines, not the source's clipping
  box (win ascent 3560 and descent 3060 would give a text-metric height of
  6.6 em). Ascent 806 and descent 194 make the text-metric height exactly
  one em, and the formatter lowers an enlarged display operator, taken at
  twice the size, by an eighth of that height: a quarter of the normal em.
  The base-size operators of the source are centred on the math axis
  (a quarter em above the baseline), so doubling them puts their centre at
  half an em; lowering by a quarter em puts it back on the axis, where TeX
  centres display operators. The line gap of 200 gives TeX's baseline skip
  of 1.2 em.

Usage:
  make_symbol_fonts.py --table symbol-table-b.txt --source latinmodern-math.otf
                       --licence GUST-FONT-LICENSE.txt --out DIR
  make_symbol_fonts.py --table symbol-table-b.txt --cpp SymbolTableB.cpp
"""

import argparse
import math
import os
import shutil
import sys

from fontTools import subset
from fontTools.misc.transform import Transform
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

FONT_SLOTS = {6: "A", 7: "B", 8: "C", 9: "D"}
UNITS_PER_EM = 1000
ASCENT = 806
DESCENT = 194
LINE_GAP = 200
SYMBOL_BASE = 0xF000
VERSION = "Version 1.000"

NOTICE = """Zorvik Quorvex Symbol A, B, C and D

These four fonts are derived from Latin Modern Math (latinmodern-math.otf,
GUST e-foundry) under the GUST Font License, whose text is in
GUST-FONT-LICENSE.txt beside this file. As the licence asks of derived
works, the fonts and their files carry new names.

Changes from the original: each font holds a subset of the original's
glyphs with unchanged outlines, reached through a symbol character map at
the codes of the product's symbol table; a few symbols that the original
lacks are made by turning, scaling or combining its outlines; the names,
the vertical metrics (ascent 806, descent 194, line gap 200) and the
character map are new; the OpenType layout and MATH tables are removed.
"""


class Recipe:
    """The source of one glyph: a character of Latin Modern Math, or a glyph
    made from its outlines where the source has no such character.

    "U+0047" is the character's glyph. "U+2229|U+2223" draws the second
    glyph through the first, centred on it and stretched from its bottom to
    a tenth of its height above its top. Each "@" step then transforms the
    outline about its box's centre: "@rot180" turns it over, "@rot45" turns
    it by 45 degrees, "@scale72" scales it to 72%. A glyph turned by 45
    degrees or scaled is then centred on the math axis; one turned over
    keeps its place. "@ssty" takes the source's script-style form of the
    character (the first alternate of its "ssty" feature) in its place: the
    prime that sits where a superscript's ink sits, made to be raised as a
    superscript, instead of the prime that is already raised. Every made
    glyph keeps the side bearings of its first source glyph.
    """

    STEPS = ("rot180", "rot45", "scale", "ssty")

    def __init__(self, text):
        self.text = text
        base, *steps = text.split("@")
        try:
            self.points = [int(part[2:], 16) for part in base.split("|") if part.startswith("U+")]
        except ValueError:
            self.points = []
        if not self.points or len(self.points) != len(base.split("|")) or len(self.points) > 2:
            raise ValueError(f"bad glyph source {text!r}")
        for step in steps:
            if not step.startswith(self.STEPS) or (step.startswith("scale") and not step[5:].isdigit()):
                raise ValueError(f"bad step {step!r} in {text!r}")
        self.steps = steps

    def __eq__(self, other):
        return isinstance(other, Recipe) and self.text == other.text

    def __hash__(self):
        return hash(self.text)

    def is_plain(self):
        return len(self.points) == 1 and not self.steps

    def glyph_name(self, glyph_of):
        if self.is_plain():
            return glyph_of[self.points[0]]
        return "_".join(f"uni{p:04X}" for p in self.points) + "".join("." + s for s in self.steps)


def outline_bounds(glyph_set, name, transform):
    pen = BoundsPen(glyph_set)
    glyph_set[name].draw(TransformPen(pen, transform))
    return pen.bounds


def about_centre(bounds, matrix):
    x_min, y_min, x_max, y_max = bounds
    cx, cy = (x_min + x_max) / 2, (y_min + y_max) / 2
    return Transform().translate(cx, cy).transform(matrix).translate(-cx, -cy)


# The script-style form of each glyph of the source that has one
# ("minute" -> "minute.st"), read before the layout tables are dropped.
SCRIPT_FORMS = {}


def script_forms(font):
    forms = {}
    if "GSUB" not in font:
        return forms
    gsub = font["GSUB"].table
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "ssty":
            continue
        for index in record.Feature.LookupListIndex:
            for table in gsub.LookupList.Lookup[index].SubTable:
                for glyph, alternates in (getattr(table, "alternates", None) or {}).items():
                    forms.setdefault(glyph, alternates[0])
                for glyph, single in (getattr(table, "mapping", None) or {}).items():
                    forms.setdefault(glyph, single)
    return forms


def first_source_glyph(recipe, glyph_of):
    first = glyph_of[recipe.points[0]]
    return SCRIPT_FORMS[first] if "ssty" in recipe.steps else first


def place_made_outline(glyph_set, hmtx, recipe, glyph_of, axis):
    """The parts of a made glyph as (glyph name, transform), and its advance
    and left side bearing."""
    first = first_source_glyph(recipe, glyph_of)
    width, lsb = hmtx[first]
    x_min, y_min, x_max, y_max = outline_bounds(glyph_set, first, Transform())
    right_bearing = width - lsb - (x_max - x_min)
    parts = [(first, Transform())]
    if len(recipe.points) == 2:
        second = glyph_of[recipe.points[1]]
        bx_min, by_min, bx_max, by_max = outline_bounds(glyph_set, second, Transform())
        top = y_max + (y_max - y_min) / 10
        fit = Transform().translate((x_min + x_max) / 2, y_min).scale(1, (top - y_min) / (by_max - by_min))
        parts.append((second, fit.translate(-(bx_min + bx_max) / 2, -by_min)))

    def bounds(transform):
        boxes = [outline_bounds(glyph_set, name, transform.transform(t)) for name, t in parts]
        return (min(b[0] for b in boxes), min(b[1] for b in boxes),
                max(b[2] for b in boxes), max(b[3] for b in boxes))

    transform = Transform()
    for step in recipe.steps:
        if step == "ssty":
            continue
        if step == "rot180":
            matrix = Transform().rotate(math.pi)
        elif step == "rot45":
            matrix = Transform().rotate(math.pi / 4)
        else:
            matrix = Transform().scale(int(step[5:]) / 100)
        transform = about_centre(bounds(transform), matrix).transform(transform)
    x_min, y_min, x_max, y_max = bounds(transform)
    dy = axis - (y_min + y_max) / 2 if any(step not in ("rot180", "ssty") for step in recipe.steps) else 0
    transform = Transform().translate(lsb - x_min, dy).transform(transform)
    placed = [(name, transform.transform(t)) for name, t in parts]
    return placed, round(lsb + (x_max - x_min) + right_bearing), lsb


def add_made_glyph(font, recipe, glyph_of, axis):
    """Draws the recipe's glyph into the font's CFF table and metrics."""
    glyph_set = font.getGlyphSet()
    parts, advance, lsb = place_made_outline(glyph_set, font["hmtx"], recipe, glyph_of, axis)
    cff = font["CFF "].cff
    top_dict = cff.topDictIndex[0]
    private = top_dict.Private
    pen = T2CharStringPen(advance - private.nominalWidthX, glyph_set)
    for name, transform in parts:
        glyph_set[name].draw(TransformPen(pen, transform))
    charstring = pen.getCharString(private=private, globalSubrs=cff.GlobalSubrs)

    name = recipe.glyph_name(glyph_of)
    char_strings = top_dict.CharStrings
    char_strings.charStringsIndex.append(charstring)
    char_strings.charStrings[name] = len(char_strings.charStringsIndex) - 1
    top_dict.charset.append(name)
    font.setGlyphOrder(font.getGlyphOrder() + [name])
    font["hmtx"][name] = (advance, round(lsb))
    font["maxp"].numGlyphs += 1
    return name


def read_table(path):
    """Rows of table B as (name, greek, slot, code, source recipe or None)."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) != 5:
                sys.exit(f"{path}:{number}: expected 5 fields, got {len(fields)}")
            name, greek, slot, code, source = fields
            slot, code = int(slot), int(code)
            if not 1 <= code <= 255:
                sys.exit(f"{path}:{number}: code {code} out of 1..255")
            recipe = None
            if slot in FONT_SLOTS:
                try:
                    recipe = Recipe(source)
                except ValueError as error:
                    sys.exit(f"{path}:{number}: {error}")
            rows.append((name, int(greek), slot, code, recipe))
    return rows


def codes_by_font(rows):
    """For each font letter, code -> recipe; a code means one glyph."""
    fonts = {letter: {} for letter in FONT_SLOTS.values()}
    for name, _, slot, code, recipe in rows:
        if slot not in FONT_SLOTS:
            continue
        codes = fonts[FONT_SLOTS[slot]]
        if codes.get(code, recipe) != recipe:
            sys.exit(f"code {code} of font {FONT_SLOTS[slot]} names two glyphs")
        codes[code] = recipe
    return fonts


def set_names(font, letter):
    family = f"Zorvik Quorvex Symbol {letter}"
    postscript = f"ZorvikQuorvexSymbol{letter}-Normal"
    name = font["name"]
    kept = {0, 7, 8, 9, 11, 12, 13, 14}
    name.names = [n for n in name.names if n.nameID in kept]
    copyright = name.getDebugName(0) or ""
    for name_id, value in (
        (0, f"Derived from Latin Modern Math. {copyright}".strip()),
        (1, family),
        (2, "Regular"),
        (3, f"{family} {VERSION}"),
        (4, family),
        (5, VERSION),
        (6, postscript),
    ):
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FullName = family
    top.FamilyName = family
    top.Weight = "Regular"


def set_symbol_cmap(font, codes, glyph_names):
    table = cmap_format_4(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {SYMBOL_BASE + code: glyph_names[recipe] for code, recipe in codes.items()}
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = [table]
    font["cmap"] = cmap


def set_metrics(font, codes):
    os2 = font["OS/2"]
    os2.usWinAscent, os2.usWinDescent = ASCENT, DESCENT
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENT, -DESCENT, LINE_GAP
    os2.fsSelection |= 1 << 7  # the typographic metrics are the ones to use
    os2.fsType = 0
    os2.ulUnicodeRange1 = os2.ulUnicodeRange2 = os2.ulUnicodeRange3 = os2.ulUnicodeRange4 = 0
    os2.ulCodePageRange1, os2.ulCodePageRange2 = 1 << 31, 0  # the symbol character set
    os2.usFirstCharIndex = SYMBOL_BASE + min(codes)
    os2.usLastCharIndex = SYMBOL_BASE + max(codes)
    os2.recalcAvgCharWidth(font)
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ASCENT, -DESCENT, LINE_GAP


def build_font(source, letter, codes, out_path):
    font = TTFont(source, recalcTimestamp=False)
    if font["head"].unitsPerEm != UNITS_PER_EM:
        sys.exit(f"{source}: expected {UNITS_PER_EM} units per em")
    best = font.getBestCmap()
    points = {p for recipe in codes.values() for p in recipe.points}
    missing = sorted(p for p in points if p not in best)
    if missing:
        sys.exit(f"font {letter}: the source lacks " + ", ".join(f"U+{p:04X}" for p in missing))
    glyph_of = {p: best[p] for p in points}
    axis = font["MATH"].table.MathConstants.AxisHeight.Value
    SCRIPT_FORMS.clear()
    SCRIPT_FORMS.update(script_forms(font))
    scripted = {first_source_glyph(r, glyph_of) for r in codes.values() if "ssty" in r.steps if glyph_of[r.points[0]] in SCRIPT_FORMS}
    lacking = sorted(r.text for r in codes.values() if "ssty" in r.steps and glyph_of[r.points[0]] not in SCRIPT_FORMS)
    if lacking:
        sys.exit(f"font {letter}: the source has no script form of " + ", ".join(lacking))

    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["MATH", "GSUB", "GPOS", "GDEF", "FFTM"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.glyph_names = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=sorted(set(glyph_of.values()) | scripted))
    subsetter.subset(font)

    glyph_names = {}
    for recipe in sorted(set(codes.values()), key=lambda r: r.text):
        glyph_names[recipe] = recipe.glyph_name(glyph_of) if recipe.is_plain() else add_made_glyph(font, recipe, glyph_of, axis)
    set_symbol_cmap(font, codes, glyph_names)
    set_names(font, letter)
    set_metrics(font, codes)
    font.save(out_path)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_cpp(rows, path):
    lines = [
        "// Generated from fonts/symbol-table-b.txt by fonts/make_symbol_fonts.py.",
        '#include "format/SymbolTableB.h"',
        "",
        "const TSymbolTableBRow g_symbolTableB[kSymbolTableBRows + 1] = {",
    ]
    lines += [f"    {{{c_string(name)}, {greek}, {{{slot}, {code}}}}}," for name, greek, slot, code, _ in rows]
    lines += ["    {nullptr, 0, {0, 0}},", "};", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--cpp")
    parser.add_argument("--source")
    parser.add_argument("--licence")
    parser.add_argument("--out")
    args = parser.parse_args()

    rows = read_table(args.table)
    if args.cpp:
        write_cpp(rows, args.cpp)
    if not args.out:
        return
    if not (args.source and args.licence):
        parser.error("--out needs --source and --licence")
    os.makedirs(args.out, exist_ok=True)
    for letter, codes in codes_by_font(rows).items():
        path = os.path.join(args.out, f"zorvikqvsy{letter.lower()}.otf")
        build_font(args.source, letter, codes, path + ".tmp")
        os.replace(path + ".tmp", path)
    shutil.copyfile(args.licence, os.path.join(args.out, "GUST-FONT-LICENSE.txt"))
    with open(os.path.join(args.out, "README-Zorvik-Quorvex-Symbol.txt"), "w") as f:
        f.write(NOTICE)


if __name__ == "__main__":
    main()
