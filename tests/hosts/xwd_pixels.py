#!/usr/bin/env python3
"""Reads an X window dump (xwd, TrueColor, 24 or 32 bits a pixel).

  xwd_pixels.py DUMP size                 -> "WIDTH HEIGHT"
  xwd_pixels.py DUMP pixel X Y [X Y ...]  -> one "RRGGBB" a point
  xwd_pixels.py DUMP scaled X Y SCALE     -> "COLOURS": the 640 x 480 picture at (X, Y)
                                             is made of uniform SCALE x SCALE blocks
                                             (whole-factor nearest-neighbour scaling)
  xwd_pixels.py DUMP png OUT.png          -> the dump as a PNG (for a look)
  xwd_pixels.py DUMP cells X Y            -> "CURSOR RRGGBB" for the editor's 80 x 30 cells in a
                                             terminal window, found by its menu bar: the column
                                             and row of its cursor (a wholly black cell, or
                                             wholly magenta: a terminal's own cursor in that
                                             colour; "none" without one) and the colour of
                                             cell (X, Y)
"""
import struct
import sys
import zlib

FIELDS = ("header_size file_version pixmap_format pixmap_depth width height xoffset byte_order "
          "bitmap_unit bitmap_bit_order bitmap_pad bits_per_pixel bytes_per_line visual_class "
          "red_mask green_mask blue_mask bits_per_rgb colormap_entries ncolors").split()


def load(path):
    data = open(path, "rb").read()
    h = dict(zip(FIELDS, struct.unpack(">20I", data[:80])))
    if h["bits_per_pixel"] not in (24, 32):
        sys.exit("xwd_pixels: %d bits a pixel are not read here" % h["bits_per_pixel"])
    h["start"] = h["header_size"] + h["ncolors"] * 12
    h["data"] = data
    return h


def shift_of(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1
        s += 1
    return s


def rgb(h, x, y):
    bpp = h["bits_per_pixel"] // 8
    at = h["start"] + y * h["bytes_per_line"] + x * bpp
    raw = h["data"][at:at + bpp]
    v = int.from_bytes(raw, "little" if h["byte_order"] == 0 else "big")
    return tuple((v & h[m]) >> shift_of(h[m]) for m in ("red_mask", "green_mask", "blue_mask"))


def main():
    h = load(sys.argv[1])
    what = sys.argv[2]
    if what == "size":
        print(h["width"], h["height"])
    elif what == "pixel":
        points = list(map(int, sys.argv[3:]))
        for x, y in zip(points[::2], points[1::2]):
            if not (0 <= x < h["width"] and 0 <= y < h["height"]):
                sys.exit("xwd_pixels: (%d, %d) is outside the picture" % (x, y))
            print("%02x%02x%02x" % rgb(h, x, y))
    elif what == "scaled":
        x0, y0, scale = map(int, sys.argv[3:6])
        bpp = h["bits_per_pixel"] // 8
        if x0 < 0 or y0 < 0 or x0 + 640 * scale > h["width"] or y0 + 480 * scale > h["height"]:
            sys.exit("xwd_pixels: the picture does not lie inside the dump")
        data, colours = h["data"], set()
        for by in range(480):
            top = h["start"] + (y0 + by * scale) * h["bytes_per_line"] + x0 * bpp
            row = data[top:top + 640 * scale * bpp]
            for dy in range(1, scale):
                at = top + dy * h["bytes_per_line"]
                if data[at:at + len(row)] != row:
                    sys.exit("xwd_pixels: picture row %d is not repeated %d times" % (by, scale))
            for bx in range(640):
                block = row[bx * scale * bpp:(bx + 1) * scale * bpp]
                if block != block[:bpp] * scale:
                    sys.exit("xwd_pixels: pixel (%d, %d) is not a uniform block" % (bx, by))
                colours.add(block[:bpp])
        print(len(colours))
    elif what == "cells":
        blue = (0, 0, 0xaa)
        top = next((y for y in range(h["height"]) if any(rgb(h, x, y) == blue for x in range(h["width"]))), None)
        if top is None:
            sys.exit("xwd_pixels: no menu bar")
        row = [x for x in range(h["width"]) if rgb(h, x, top) == blue]
        left, width = row[0], row[-1] + 1 - row[0]
        cw = round(width / 80)
        ch = next(y for y in range(top, h["height"]) if rgb(h, left, y) != blue) - top
        def cell(c, r):
            return [rgb(h, left + c * cw + dx, top + r * ch + dy) for dy in range(ch) for dx in range(cw)]
        cursor = next(("%d,%d" % (c, r) for r in range(1, 30) for c in range(80)
                       if set(cell(c, r)) in ({(0, 0, 0)}, {(255, 0, 255)})), "none")
        cx, cy = map(int, sys.argv[3:5])
        print(cursor, "%02x%02x%02x" % rgb(h, left + cx * cw + 1, top + cy * ch + 1))
    elif what == "png":
        rows = b"".join(b"\0" + bytes(c for x in range(h["width"]) for c in rgb(h, x, y))
                        for y in range(h["height"]))
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", h["width"], h["height"], 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
        open(sys.argv[3], "wb").write(png)
    else:
        sys.exit("xwd_pixels: unknown request " + what)


main()
