#!/usr/bin/python3
"""Builds the MathML entity table that the plug-in installs beside itself.

Each entity name of the W3C entity declarations (htmlmathml-f.ent of
Debian's w3c-sgml-lib) that stands for one character gives an mml-entity
row (code, name); the symbol tables give tex-entity rows (code, control
sequence): table B through the Unicode source of each glyph (a
mathematical italic letter counts as the plain letter it is drawn for,
U+1D6FC as alpha) and the Windows-1252 rows of tables A and B through that
code page; the writer's own symbol table (format/MathMLOwnSymbols.cpp)
names the codes of the control sequences no font table gives a
character, the ASCII backslash and bar among them. The invisible operators U+2061 to U+2064 get an empty
tex-value. Rows of a code are given in order of preference: the five XML
names first, then lower-case names (lt before LT); control sequences in
table order, plain names before internal ones, the writer's own rows
last.

Usage: make_entity_table.py --entities FILE --table-a FILE --table-b FILE --own-symbols FILE --out FILE
"""

import argparse
import re
import sys
import unicodedata

XML_NAMES = ("lt", "gt", "amp", "quot", "apos")
CHARACTER_REFERENCE = re.compile(r"&#(x[0-9A-Fa-f]+|[0-9]+);")
ENTITY = re.compile(r'<!ENTITY\s+([A-Za-z][A-Za-z0-9.]*)\s+"([^"]*)"\s*>')
TABLE_A_ROW = re.compile(r'\{"((?:[^"\\]|\\.)*)",\s*\d+,\s*\{\{(\d+),\s*(\d+)\}')
CONTROL_WORD = re.compile(r"^[A-Za-z_]+$")
OWN_SYMBOL_ROW = re.compile(r'\{"([A-Za-z]+)",\s*(0x[0-9A-Fa-f]+|[0-9]+)\}')


def decode_references(value):
    """Character references, decoded until none is left ("&#38;#60;" is "<")."""
    for _ in range(4):
        decoded = CHARACTER_REFERENCE.sub(
            lambda m: chr(int(m.group(1)[1:], 16) if m.group(1)[0] == "x" else int(m.group(1))), value)
        if decoded == value:
            break
        value = decoded
    return value


def read_entities(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for match in ENTITY.finditer(f.read()):
            name, value = match.group(1), decode_references(match.group(2))
            if len(value) == 1:
                rows.append((ord(value), name))
    return rows


def preference(row):
    code, name = row
    return (code, 0 if name in XML_NAMES else 1, 0 if name == name.lower() else 1, name)


def fold(code):
    """A mathematical italic letter is drawn for the plain letter."""
    if 0x1D400 <= code <= 0x1D7FF and "ITALIC" in unicodedata.name(chr(code), ""):
        # One step of its <font> decomposition: the italic epsilon symbol is
        # the lunate epsilon U+03F5, not the letter U+03B5.
        decomposition = unicodedata.decomposition(chr(code)).split()
        if len(decomposition) == 2 and decomposition[0] == "<font>":
            return int(decomposition[1], 16)
    return code


def code_page_character(code):
    try:
        return ord(bytes([code]).decode("cp1252"))
    except (UnicodeDecodeError, ValueError):
        return None


def read_table_b(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.lstrip().startswith("#"):
                continue
            fields = line.split()
            if len(fields) < 5:
                continue
            name, slot, code, source = fields[0], int(fields[2]), int(fields[3]), fields[4]
            if re.fullmatch(r"U\+[0-9A-F]+", source):
                # A glyph made from other outlines ("U+0046@rot180") is no
                # character of its own.
                rows.append((fold(int(source[2:], 16)), name))
            elif source == "-" and slot in (0, 11):
                character = code_page_character(code)
                if character is not None:
                    rows.append((character, name))
    return rows


def read_table_a(path):
    """The Windows-1252 rows (font slots 0 and 11) of set 0."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for match in TABLE_A_ROW.finditer(f.read()):
            name = match.group(1).encode().decode("unicode_escape")
            slot, code = int(match.group(2)), int(match.group(3))
            if slot in (0, 11) and code:
                character = code_page_character(code)
                if character is not None:
                    rows.append((character, name))
    return rows


def read_own_symbols(path):
    """The rows {"name", code} of the writer's own symbol table."""
    with open(path, encoding="utf-8") as f:
        return [(int(code, 0), name) for name, code in OWN_SYMBOL_ROW.findall(f.read())]


def tex_rows(table_a, table_b, own):
    seen = set()
    rows = []
    for code, name in table_b + table_a:
        # Only control words: accents and ligatures of the text fonts show
        # as the code page's character instead.
        if not CONTROL_WORD.match(name) or code < 128 or (code, name) in seen:
            continue
        seen.add((code, name))
        rows.append((code, name))
    # The writer writes these codes for these names, ASCII ones too: each
    # must read back as a control sequence.
    for code, name in own:
        if (code, name) not in seen:
            seen.add((code, name))
            rows.append((code, name))
    order = {row: i for i, row in enumerate(rows)}
    return sorted(rows, key=lambda row: (row[0], row[1].startswith("_"), order[row]))


def attribute(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--entities", required=True)
    parser.add_argument("--table-a", required=True)
    parser.add_argument("--table-b", required=True)
    parser.add_argument("--own-symbols", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    mml = sorted(set(read_entities(args.entities)), key=preference)
    own = read_own_symbols(args.own_symbols)
    tex = tex_rows(read_table_a(args.table_a), read_table_b(args.table_b), own)
    values = [(code, "") for code in range(0x2061, 0x2065)]
    if len(mml) < 2000 or not tex or not own:
        sys.exit("make_entity_table.py: the declarations or the symbol tables read as almost empty")

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- The MathML entity table, generated by make_entity_table.py; do not edit. -->",
             '<entity-table mml-count="%d" tex-count="%d" value-count="%d">' % (len(mml), len(tex), len(values))]
    lines += ['<mml-entity code="0x%04X" name="%s"/>' % (code, attribute(name)) for code, name in mml]
    lines += ['<tex-entity code="0x%04X" name="%s"/>' % (code, attribute(name)) for code, name in tex]
    lines += ['<tex-value code="0x%04X" value="%s"/>' % (code, attribute(value)) for code, value in values]
    lines.append("</entity-table>")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
