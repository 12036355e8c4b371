#!/usr/bin/env python3
"""Writes scripts of qv_bridge as inputs of the DOM fuzz target.

    dom_seeds.py QV_BRIDGE OUTDIR SCRIPT...

QV_BRIDGE is the built qv_bridge (its --entries gives the host table's
order, arguments and results); each SCRIPT becomes OUTDIR/NAME, NAME being
the script's file name without its extension. The form of an input is
described at the top of DomFuzzer.cpp: a call is its entry's byte (the
high bit for the second instance), then one byte per handle (the k-th
latest handle answered to an instance, the high bit for the other
instance's), a signed byte or -128 and four bytes per integer, a length
and bytes per string. `latex` lines are left out; `paint` lines become the
byte that lays out and draws.
"""
import os
import re
import struct
import subprocess
import sys

HANDLES = 'nlmp'


def entries(bridge):
    out = subprocess.run([bridge, '--entries'], check=True, capture_output=True, text=True).stdout
    table = []
    for line in out.splitlines():
        name, arguments, result = line.split()
        table.append((name, '' if arguments == '-' else arguments, result))
    return table


def words(line):
    """The words of a line; a quoted string becomes ('s', text)."""
    out = []
    i = 0
    while i < len(line):
        if line[i] in ' \t\r':
            i += 1
            continue
        if line[i] != '"':
            m = re.compile(r'[^ \t\r]+').match(line, i)
            out.append(m.group(0))
            i = m.end()
            continue
        text = bytearray()
        i += 1
        while line[i] != '"':
            c = line[i]
            if c == '\\':
                i += 1
                c = line[i]
                if c == 'x':
                    text.append(int(line[i + 1:i + 3], 16))
                    i += 3
                    continue
                c = {'n': '\n', 't': '\t', 'r': '\r'}.get(c, c)
            text += c.encode()
            i += 1
        out.append(('s', bytes(text)))
        i += 1
    return out


def convert(table, lines):
    index = {name: (i, arguments, result) for i, (name, arguments, result) in enumerate(table)}
    paint = len(table)
    # Per instance, the handles answered so far (the document node first);
    # a name maps to (instance, position).
    counts = [1, 1]
    named = {}
    out = bytearray()
    for number, line in enumerate(lines, 1):
        ws = words(line)
        if not ws or (isinstance(ws[0], str) and ws[0].startswith('#')):
            continue
        name = None
        if len(ws) >= 2 and ws[1] == '=':
            name, ws = ws[0], ws[2:]
        caller = 0
        if isinstance(ws[0], str) and ws[0].startswith('@'):
            caller = int(ws[0][1:]) - 1
            ws = ws[1:]
        entry = ws[0]
        if entry == 'latex':
            continue
        if entry == 'paint':
            out.append(paint | caller << 7)
            continue
        position, arguments, result = index[entry]
        if len(ws) - 1 != len(arguments):
            sys.exit('line %d: %s takes %d arguments' % (number, entry, len(arguments)))
        out.append(position | caller << 7)
        for letter, word in zip(arguments, ws[1:]):
            if letter in HANDLES:
                if word == 'null':
                    out.append(0)
                elif isinstance(word, str) and word.startswith('$'):
                    owner, at = named[word[1:]]
                    back = counts[owner] - at
                    if not 1 <= back <= 126:
                        sys.exit('line %d: %s is too far back' % (number, word))
                    out.append(back | (0x80 if owner != caller else 0))
                else:
                    # forged, or a number: an address never handed out.
                    out.append(127)
            elif letter == 's':
                if word == 'null':
                    out.append(255)
                else:
                    text = word[1]
                    if len(text) > 254:
                        sys.exit('line %d: a string longer than 254 bytes' % number)
                    out.append(len(text))
                    out += text
            else:
                value = int(word)
                if -127 <= value <= 127:
                    out += struct.pack('<b', value)
                else:
                    out += b'\x80' + struct.pack('<i', value)
        if result in HANDLES:
            if name:
                named[name] = (caller, counts[caller])
            counts[caller] += 1
    return bytes(out)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    table = entries(sys.argv[1])
    if len(table) + 1 > 128:
        sys.exit('more entries than an entry byte chooses')
    os.makedirs(sys.argv[2], exist_ok=True)
    for script in sys.argv[3:]:
        with open(script, encoding='utf-8') as f:
            data = convert(table, f.read().splitlines())
        name = os.path.splitext(os.path.basename(script))[0]
        with open(os.path.join(sys.argv[2], name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
