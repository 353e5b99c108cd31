#!/usr/bin/env python3
"""Draws the program's icon from its own look: the dark grey text window, the
blue menu bar, white lines of text and one marked line in the block colours.
Writes data/icons/vellux.svg and the PNG sizes. Run by hand when the look changes."""
import os
import struct
import sys
import zlib

# The VGA palette entries the editor's screen uses.
DARK_GREY, BLUE, WHITE, LIGHT_GREY, RED, BLACK = (
    (0x55, 0x55, 0x55), (0x00, 0x00, 0xAA), (0xFF, 0xFF, 0xFF),
    (0xAA, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0x00, 0x00, 0x00))

# Rectangles on a 64 x 64 grid: (x, y, w, h, colour), painted in order.
SHAPES = [
    (0, 0, 64, 64, BLACK),
    (2, 2, 60, 60, DARK_GREY),
    (2, 2, 60, 10, BLUE),
    (6, 5, 8, 4, WHITE), (18, 5, 10, 4, WHITE), (32, 5, 8, 4, WHITE),
    (6, 17, 40, 3, WHITE),
    (6, 24, 50, 3, WHITE),
    (2, 30, 60, 8, LIGHT_GREY),
    (6, 32, 44, 3, RED),
    (6, 42, 48, 3, WHITE),
    (6, 49, 30, 3, WHITE),
    (38, 48, 4, 5, WHITE),  # the cursor
]


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">']
    for x, y, w, h, (r, g, b) in SHAPES:
        parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#{r:02x}{g:02x}{b:02x}"/>')
    parts.append('</svg>')
    return '\n'.join(parts) + '\n'


def png(size):
    pixels = [[BLACK] * size for _ in range(size)]
    scale = size / 64
    for x, y, w, h, colour in SHAPES:
        for py in range(round(y * scale), round((y + h) * scale)):
            for px in range(round(x * scale), round((x + w) * scale)):
                pixels[py][px] = colour
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'icons')
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'vellux.svg'), 'w') as f:
        f.write(svg())
    for size in (48, 256):
        with open(os.path.join(out, f'vellux-{size}.png'), 'wb') as f:
            f.write(png(size))


if __name__ == '__main__':
    main()
