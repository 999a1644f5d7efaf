#!/usr/bin/env python3
"""Packs the program's icon PNGs (resources/icons, every size) into the one .ico the Windows
program carries as its icon resource. The PNGs go in unchanged: Windows Vista and later read
PNG-compressed icon images of every size.

    resources/windows/make-ico.py           writes resources/windows/mofunekao.ico
    resources/windows/make-ico.py --check   fails when the checked-in .ico differs from the PNGs

Run it after resources/render.sh has drawn the PNGs anew, and check the .ico in.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "icons")
ICO = os.path.join(HERE, "mofunekao.ico")
SIZES = (16, 32, 48, 64, 128, 256)


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def ico_bytes():
    images = []
    for size in SIZES:
        with open(os.path.join(ICONS, f"mofunekao-{size}.png"), "rb") as f:
            data = f.read()
        if png_size(data) != (size, size):
            raise ValueError(f"mofunekao-{size}.png is not {size}x{size}")
        images.append((size, data))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))  # reserved, type 1 = icon, count
    offset = 6 + 16 * len(images)
    for size, data in images:
        # Width and height 0 stand for 256; no palette; 1 plane; 32 bits a pixel.
        dim = size % 256
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


def main():
    wanted = ico_bytes()
    if sys.argv[1:] == ["--check"]:
        with open(ICO, "rb") as f:
            if f.read() != wanted:
                print(f"{ICO} differs from the PNGs: run {sys.argv[0]}", file=sys.stderr)
                return 1
        return 0
    with open(ICO, "wb") as f:
        f.write(wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main())
