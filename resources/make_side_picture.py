#!/usr/bin/env python3
"""make_side_picture.py OUT.bmp -- draw the wizard's side picture (bitmap 105).

The picture, 117 x 229 pixels in the 16 standard VGA colours: a night-blue
field that darkens towards the bottom (ordered dithering between navy and
black, since 16 colours have no shades between them), a silver disc with a
blue label ring and a centre hole in the upper half, the same green arrow
as the program icon pointing down into it, and a row of thin stripes near
the bottom like the tracks of a disc seen edge-on.  Only the standard
library is used and nothing depends on the clock or on chance, so every
run writes the same bytes; the output is committed as
resources/side_picture.bmp and the build needs no Python.
"""
import struct
import sys

WIDTH, HEIGHT = 117, 229

# The 16 colours of the standard VGA palette, in index order.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, GREEN, DARK_GREEN, BLUE, WHITE, TEAL = 0, 4, 7, 8, 10, 2, 12, 15, 6

# A 4 x 4 Bayer matrix: thresholds 0..15 for ordered dithering.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def background(x, y):
    """Navy at the top, black at the bottom, dithered in between."""
    share = y * 16 // HEIGHT          # 0 at the top, 15 at the bottom
    return BLACK if BAYER[y % 4][x % 4] < share else NAVY


def disc(x, y):
    """The disc's colour at (x, y), or None outside it."""
    cx, cy = 58, 84
    dx, dy = x - cx, y - cy
    r = (dx * dx + dy * dy) ** 0.5
    if r > 46:
        return None
    if r <= 6:
        return background(x, y)       # the hole shows the field behind
    if r <= 14:
        return SILVER
    if r <= 22:
        return BLUE if r > 15 else NAVY   # the label ring, with a dark inner edge
    if r > 44:
        return GREY                       # the rim
    # A bright sector up and to the left reads as light on a shiny surface.
    return WHITE if dx < 0 and dy < 0 and abs(dx - dy) < 30 else SILVER


def arrow(x, y):
    """The green arrow above the disc, pointing down at it, or None."""
    ax = x - 58
    if 8 <= y <= 30 and abs(ax) <= 5:
        return DARK_GREEN if abs(ax) == 5 else GREEN
    hy = y - 30
    if 0 <= hy <= 12 and abs(ax) <= 13 - hy:
        return DARK_GREEN if abs(ax) >= 12 - hy else GREEN
    return None


def stripes(x, y):
    """Thin teal and grey tracks across the lower part, or None."""
    if 170 <= y <= 214 and (y - 170) % 6 == 0:
        return TEAL if (y - 170) % 12 == 0 else GREY
    return None


def pixel(x, y):
    for layer in (arrow, disc, stripes):
        colour = layer(x, y)
        if colour is not None:
            return colour
    return background(x, y)


def bitmap():
    """A BMP file: file header, info header, palette, rows bottom row first."""
    stride = ((WIDTH * 4 + 31) // 32) * 4
    rows = b""
    for y in reversed(range(HEIGHT)):
        line = bytearray(stride)
        for x in range(WIDTH):
            line[x // 2] |= pixel(x, y) << (4 if x % 2 == 0 else 0)
        rows += bytes(line)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(rows), 0, 0, 16, 16)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + palette + rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_side_picture.py OUT.bmp")
    with open(sys.argv[1], "wb") as f:
        f.write(bitmap())


if __name__ == "__main__":
    main()
