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

The rows are stored run-length encoded (BI_RLE4, the 16-colour
compression every Windows since 3.0 decodes when it loads a bitmap
resource): the dithered field is runs of two alternating colours, and the
picture takes about 5 KB instead of 14 KB of every package.  The encoding
is decoded again here and compared with the pixels before it is written.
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


def alternating_run(row, x):
    """How many pixels from x repeat the pair row[x], row[x + 1] (at most 255)."""
    n = 1
    while x + n < len(row) and n < 255 and row[x + n] == row[x + n % 2]:
        n += 1
    return n


def encode_row(row):
    """One row in BI_RLE4: encoded runs (count, two colours) where a pair
    repeats for 4 pixels or more, absolute runs (0, count, pixels padded to
    a 16-bit boundary) of 3 to 254 pixels between them, and the end of the
    line (0, 0)."""
    out = bytearray()
    x = 0
    while x < len(row):
        n = alternating_run(row, x)
        if n >= 4 or x + n == len(row):
            second = row[x + 1] if n > 1 else 0
            out += bytes([n, row[x] << 4 | second])
            x += n
            continue
        end = x
        while end < len(row) and end - x < 254 and (end == x or alternating_run(row, end) < 4):
            end += 1
        literal = row[x:end]
        if len(literal) < 3:
            for colour in literal:
                out += bytes([1, colour << 4])
        else:
            packed = bytearray((literal[k] << 4 | (literal[k + 1] if k + 1 < len(literal) else 0))
                               for k in range(0, len(literal), 2))
            if len(packed) % 2:
                packed.append(0)
            out += bytes([0, len(literal)]) + packed
        x = end
    return bytes(out + b"\x00\x00")


def decode(data, width, height):
    """The rows (bottom row first) of a BI_RLE4 stream, as the system reads it."""
    rows, row, k = [], [], 0
    while True:
        count, value = data[k], data[k + 1]
        k += 2
        if count:
            row += [(value >> 4) if i % 2 == 0 else (value & 15) for i in range(count)]
        elif value == 0:
            rows.append(row)
            row = []
        elif value == 1:
            break
        elif value == 2:
            sys.exit("make_side_picture.py: the encoder wrote a delta")
        else:
            packed = data[k:k + (value + 1) // 2]
            row += [(packed[i // 2] >> 4) if i % 2 == 0 else (packed[i // 2] & 15) for i in range(value)]
            k += ((value + 1) // 2 + 1) & ~1
    if row:
        rows.append(row)
    if len(rows) != height or any(len(r) != width for r in rows):
        sys.exit("make_side_picture.py: the encoding does not give the picture's size")
    return rows


def bitmap():
    """A BMP file: file header, info header, palette, rows bottom row first,
    run-length encoded."""
    pixels = [[pixel(x, y) for x in range(WIDTH)] for y in reversed(range(HEIGHT))]
    rows = b"".join(encode_row(row) for row in pixels)
    rows += b"\x00\x01"   # the end of the bitmap
    if decode(rows, WIDTH, HEIGHT) != pixels:
        sys.exit("make_side_picture.py: the encoding does not give the picture back")
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    BI_RLE4 = 2
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, BI_RLE4, len(rows), 0, 0, 16, 16)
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
