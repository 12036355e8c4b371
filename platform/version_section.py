#!/usr/bin/python3
"""Writes a library's version block as C++ source that puts the bytes into
the library's version section (see platform/winver.h).

The data file holds lines "Key = Value" (UTF-8). Before the first section,
FileVersion and ProductVersion give the fixed file information as four
numbers "a.b.c.d". Each section "[llllcccc]" (language and code page in
hexadecimal, for example 040904e4) is a string table; its keys become the
texts VerQueryValue finds under "\\StringFileInfo\\llllcccc\\Key". The
translation list names every table. Lines beginning with '#' are comments.

usage: version_section.py DATAFILE OUTPUT.cpp
"""
import struct
import sys


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def node(key, value=b"", value_length=0, text=True, children=()):
    head = struct.pack("<HHH", 0, value_length, 1 if text else 0)
    body = pad4(head + (key + "\0").encode("utf-16-le")) + value
    for child in children:
        body = pad4(body) + child
    return struct.pack("<H", len(body)) + body[2:]


def string(key, text):
    data = (text + "\0").encode("utf-16-le")
    return node(key, data, len(data) // 2)


def version_numbers(text):
    parts = [int(p) for p in text.replace(",", ".").split(".")]
    if len(parts) != 4 or any(p < 0 or p > 0xFFFF for p in parts):
        raise ValueError("a version is four numbers from 0 to 65535: " + text)
    return (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])


def parse(path):
    fixed = {"FileVersion": "0.0.0.0", "ProductVersion": "0.0.0.0"}
    tables = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                name = line[1:-1]
                if len(name) != 8 or any(c not in "0123456789abcdefABCDEF" for c in name):
                    raise ValueError("%s:%d: a table is named by 8 hexadecimal digits" % (path, number))
                tables.append((name, []))
                continue
            key, sep, value = line.partition("=")
            if not sep:
                raise ValueError("%s:%d: expected Key = Value" % (path, number))
            key, value = key.strip(), value.strip()
            if tables:
                tables[-1][1].append((key, value))
            elif key in fixed:
                fixed[key] = value
            else:
                raise ValueError("%s:%d: unknown key before the first table: %s" % (path, number, key))
    return fixed, tables


def block(fixed, tables):
    fv = version_numbers(fixed["FileVersion"])
    pv = version_numbers(fixed["ProductVersion"])
    # Signature, structure version 1.0, versions, flags mask, flags, OS
    # (32-bit Windows), type (DLL), subtype, date.
    info = struct.pack("<13I", 0xFEEF04BD, 0x00010000, fv[0], fv[1], pv[0], pv[1],
                       0x3F, 0, 0x00040004, 2, 0, 0, 0)
    string_tables = [node(name, children=[string(k, v) for k, v in entries]) for name, entries in tables]
    translations = b"".join(struct.pack("<HH", int(name[:4], 16), int(name[4:], 16)) for name, _ in tables)
    var = node("Translation", translations, len(translations), text=False)
    children = [node("StringFileInfo", children=string_tables), node("VarFileInfo", children=[var])]
    return node("VS_VERSION_INFO", info, len(info), text=False, children=children)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = block(*parse(sys.argv[1]))
    if len(data) > 0xFFFF:
        sys.exit("the version block is longer than 65535 bytes")
    lines = ["// Generated from %s by platform/version_section.py; edit that file." % sys.argv[1].split("/")[-1],
             '__attribute__((section(".qvversion"), used, aligned(4)))',
             "static const unsigned char kVersionBlock[%d] = {" % len(data)]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    text = "\n".join(lines) + "\n"
    try:
        with open(sys.argv[2]) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(sys.argv[2], "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
