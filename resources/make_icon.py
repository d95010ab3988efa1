#!/usr/bin/env python3
"""make_icon.py OUT.ico -- draw the program icon (icon group 106).

The picture: a silver disc with a blue label ring and a centre hole, and a
green arrow pointing down into it (something being put onto the disc).
One image: 32x32 in the 16 standard VGA colours, what Windows 95/98 and NT
4 show and what later systems show too; the system draws the small icon
from it.  A 16x16 image and one with an alpha channel would look smoother,
but they would cost 4.6 KB of the program image that every package
carries, and a packager gives the package an icon of its own anyway
(supack's ProductIcon).  Only the standard library is used; the output is
committed as resources/setup.ico, so the build needs no Python.
"""
import struct
import sys

# The 16 colours of the standard VGA palette, in index order.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def draw(size):
    """RGBA rows, top row first, of the picture at size x size."""
    rows = []
    c = (size - 1) / 2.0
    outer = size * 0.47
    label_out = size * 0.30
    label_in = size * 0.20
    hole = size * 0.08
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c
            r = (dx * dx + dy * dy) ** 0.5
            px = None
            if r <= outer:
                if r <= hole:
                    px = None                       # the hole shows through
                elif r <= label_in:
                    px = (192, 192, 192, 255)
                elif r <= label_out:
                    px = (0, 0, 128, 255)           # label ring
                elif r > outer - max(1.0, size / 32.0):
                    px = (128, 128, 128, 255)       # rim
                else:
                    # a bright quarter, to read as a shiny surface
                    px = (255, 255, 255, 255) if dx < 0 and dy < 0 else (192, 192, 192, 255)
            # arrow: a shaft and a head in the upper right, pointing down-left
            ax, ay = x - size * 0.72, y - size * 0.05
            if 0 <= ay <= size * 0.28 and abs(ax) <= size * 0.07:
                px = (0, 128, 0, 255)
            hy = y - size * 0.30
            if 0 <= hy <= size * 0.16 and abs(ax) <= size * 0.18 - hy:
                px = (0, 255, 0, 255) if abs(ax) < size * 0.10 - hy else (0, 128, 0, 255)
            row.append(px)
        rows.append(row)
    return rows


def nearest(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], rgb)))


def mask_bytes(rows, size):
    """The AND mask, bottom row first, rows padded to 4 bytes: 1 = transparent."""
    stride = ((size + 31) // 32) * 4
    out = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def header(size, bpp, colours):
    image_bytes = 0  # may be 0 for BI_RGB
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, image_bytes, 0, 0, colours, 0)


def image_4bpp(size):
    rows = draw(size)
    data = header(size, 4, 16)
    data += b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    stride = ((size * 4 + 31) // 32) * 4
    for row in reversed(rows):
        line = bytearray(stride)
        for x, px in enumerate(row):
            index = 0 if px is None else nearest(px[:3])
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        data += bytes(line)
    return data + mask_bytes(rows, size)


def main():
    images = [(32, 4, image_4bpp(32))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bpp, data in images:
        colours = 16 if bpp == 4 else 0
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
