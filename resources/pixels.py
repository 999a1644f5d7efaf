#!/usr/bin/env python3
"""Writes PNGs as C++ arrays of 0xAARRGGBB pixels (QImage::Format_ARGB32), one per image.

Usage: pixels.py OUTPUT NAME=FILE.png [NAME=FILE.png ...]

Only what our artwork uses is read: 8-bit RGB or RGBA, not interlaced.
"""

import struct
import sys
import zlib


def decode(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("%s: only 8-bit RGB or RGBA, not interlaced" % path)
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(b"".join(idat))
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                sys.exit("%s: unknown filter %d" % (path, kind))
        rows.append(line)
        prev = line
    pixels = []
    for line in rows:
        for x in range(width):
            r, g, b = line[x * channels:x * channels + 3]
            alpha = line[x * channels + 3] if channels == 4 else 255
            pixels.append((alpha << 24) | (r << 16) | (g << 8) | b)
    return width, height, pixels


def main():
    out, images = sys.argv[1], sys.argv[2:]
    text = ["// Made by resources/pixels.py from the PNGs beside it; not to be edited.", ""]
    for item in images:
        name, path = item.split("=", 1)
        width, height, pixels = decode(path)
        text.append("constexpr int %sWidth = %d;" % (name, width))
        text.append("constexpr int %sHeight = %d;" % (name, height))
        text.append("alignas(4) constexpr quint32 %sPixels[] = {" % name)
        for i in range(0, len(pixels), 8):
            text.append("    " + ", ".join("0x%08x" % p for p in pixels[i:i + 8]) + ",")
        text.append("};")
        text.append("")
    with open(out, "w") as f:
        f.write("\n".join(text))


if __name__ == "__main__":
    main()
