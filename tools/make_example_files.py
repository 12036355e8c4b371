#!/usr/bin/env python3
"""Writes the binary files the interactive example shows: a picture
(24-bit BMP), a sound (16-bit PCM wave) and a clip (uncompressed AVI).

    make_example_files.py FOLDER

Each file is written whole to a temporary name and then renamed, so that
trees built side by side never leave one half written; the bytes depend on
nothing but this script.
"""

import math
import os
import struct
import sys


def riff_chunk(tag, payload):
    data = tag + struct.pack("<I", len(payload)) + payload
    return data + (b"\0" if len(payload) % 2 else b"")


def riff_list(tag, kind, *chunks):
    return riff_chunk(tag, kind + b"".join(chunks))


def bmp(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b), y from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def landscape(x, y, width, height):
    """A sky over two hills with a sun: the picture of the example."""
    sky = mix((70, 130, 210), (200, 225, 250), y / height)
    sun_x, sun_y, sun_r = width * 0.72, height * 0.3, height * 0.16
    if (x - sun_x) ** 2 + (y - sun_y) ** 2 <= sun_r ** 2:
        return (255, 205, 60)
    far = height * (0.62 + 0.08 * math.sin(x / width * 5.0 + 1.0))
    near = height * (0.78 + 0.07 * math.sin(x / width * 3.2 + 2.5))
    if y >= near:
        return mix((70, 150, 60), (40, 100, 40), (y - near) / max(1.0, height - near))
    if y >= far:
        return (110, 170, 90)
    return sky


def wave(rate, notes):
    """Mono 16-bit PCM: each (frequency, seconds) note with a soft attack and
    decay."""
    samples = bytearray()
    for frequency, seconds in notes:
        count = int(rate * seconds)
        for i in range(count):
            t = i / rate
            envelope = min(1.0, t * 40) * math.exp(-3.0 * t)
            value = int(9000 * envelope * math.sin(2 * math.pi * frequency * t))
            samples += struct.pack("<h", value)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    return riff_list(b"RIFF", b"WAVE", riff_chunk(b"fmt ", fmt), riff_chunk(b"data", bytes(samples)))


def avi(width, height, frames, rate, pixel):
    """Uncompressed bottom-up RGB frames; pixel(frame, x, y) gives (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    size = stride * height
    avih = struct.pack("<IIIIIIIIII16x", 1000000 // rate, size * rate, 0, 0x10, frames, 0, 1, size, width, height)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, rate, 0, frames, size,
                                           0xFFFFFFFF, 0, 0, 0, width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 0, 0, 0, 0)
    header = riff_list(b"LIST", b"hdrl", riff_chunk(b"avih", avih),
                       riff_list(b"LIST", b"strl", riff_chunk(b"strh", strh), riff_chunk(b"strf", strf)))
    chunks, index, offset = [], [], 4
    for frame in range(frames):
        rows = []
        for y in reversed(range(height)):
            row = bytearray()
            for x in range(width):
                r, g, b = pixel(frame, x, y)
                row += bytes((b, g, r))
            row += b"\0" * (stride - width * 3)
            rows.append(bytes(row))
        chunk = riff_chunk(b"00db", b"".join(rows))
        index.append(b"00db" + struct.pack("<III", 0x10, offset, size))
        offset += len(chunk)
        chunks.append(chunk)
    movi = riff_list(b"LIST", b"movi", *chunks)
    return riff_list(b"RIFF", b"AVI ", header, movi, riff_chunk(b"idx1", b"".join(index)))


def ball(frame, x, y, width, height, frames):
    """A ball that crosses the frame and back over a dark blue ground."""
    phase = frame / frames
    cx = width * (0.2 + 0.6 * (0.5 - 0.5 * math.cos(2 * math.pi * phase)))
    cy = height * (0.65 - 0.35 * abs(math.sin(2 * math.pi * phase)))
    if (x - cx) ** 2 + (y - cy) ** 2 <= (height * 0.16) ** 2:
        return (235, 90, 60)
    if y > height * 0.82:
        return (60, 60, 80)
    return mix((30, 40, 90), (80, 110, 170), y / height)


def write(folder, name, data):
    path = os.path.join(folder, name)
    partial = f"{path}.{os.getpid()}.part"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    width, height = 160, 100
    write(folder, "interactive-picture.bmp", bmp(width, height, lambda x, y: landscape(x, y, width, height)))
    write(folder, "interactive-sound.wav", wave(22050, [(523.25, 0.25), (659.25, 0.25), (783.99, 0.5)]))
    frames, clip_w, clip_h = 16, 160, 100
    write(folder, "interactive-clip.avi",
          avi(clip_w, clip_h, frames, 8, lambda f, x, y: ball(f, x, y, clip_w, clip_h, frames)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
