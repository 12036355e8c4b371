#!/usr/bin/python3
"""Builds the product's own symbol fonts from Latin Modern Math, and the
C++ form of symbol table B from the same table file.

Each of the four fonts "Zorvik Quorvex Symbol A" to "D" (font slots 6 to 9)
carries, at the character codes that symbol table B gives, the base-size
glyphs of Latin Modern Math that the rows name. The glyph outlines are
copied unchanged; the character map, the names and the vertical metrics
are the fonts' own:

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
import os
import shutil
import sys

from fontTools import subset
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
the codes of the product's symbol table; the names, the vertical metrics
(ascent 806, descent 194, line gap 200) and the character map are new; the
OpenType layout and MATH tables are removed.
"""


def read_table(path):
    """Rows of table B as (name, greek, slot, code, source code point or None)."""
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
            point = None
            if slot in FONT_SLOTS:
                if not source.startswith("U+"):
                    sys.exit(f"{path}:{number}: a symbol-font row needs a U+ source")
                point = int(source[2:], 16)
            rows.append((name, int(greek), slot, code, point))
    return rows


def codes_by_font(rows):
    """For each font letter, code -> source code point; a code means one glyph."""
    fonts = {letter: {} for letter in FONT_SLOTS.values()}
    for name, _, slot, code, point in rows:
        if slot not in FONT_SLOTS:
            continue
        codes = fonts[FONT_SLOTS[slot]]
        if codes.get(code, point) != point:
            sys.exit(f"code {code} of font {FONT_SLOTS[slot]} names two glyphs")
        codes[code] = point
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


def set_symbol_cmap(font, codes, glyph_of):
    table = cmap_format_4(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {SYMBOL_BASE + code: glyph_of[point] for code, point in codes.items()}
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
    missing = sorted(p for p in codes.values() if p not in best)
    if missing:
        sys.exit(f"font {letter}: the source lacks " + ", ".join(f"U+{p:04X}" for p in missing))
    glyph_of = {p: best[p] for p in codes.values()}

    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["MATH", "GSUB", "GPOS", "GDEF", "FFTM"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.glyph_names = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=sorted(set(glyph_of.values())))
    subsetter.subset(font)

    set_symbol_cmap(font, codes, glyph_of)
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
