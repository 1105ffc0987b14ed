#!/usr/bin/env python3
"""Draws the Quillon mark (a gold ring on white around a bold, square-cornered
gold C) and writes every icon the program and its packages use:

  window-icon.rgba      32x32 raw RGBA, compiled into the program
  32x32.png, 128x128.png, 128x128@2x.png (256 px)
  icon.ico              PNG-compressed entries at 16, 32, 48, 64, 128, 256 px
  icon.icns             PNG-based entries at 16 ... 1024 px

All of them come from the one drawing below, so they cannot drift apart.
Standard library only; the output is a pure function of this file.

Usage: make_icons.py [output folder]   (default: the folder of this script)
"""
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)
GOLD = (210, 166, 40)
DARKEST = (182, 126, 0)

# The mark on the unit square, y growing downwards.
RING_OUTER = 0.485
RING_INNER = 0.395
C_BOX = (0.285, 0.265, 0.715, 0.735)       # left, top, right, bottom
C_STROKE = 0.135                           # thickness of the C's bars
C_MOUTH = (0.430, 0.570)                   # the opening on the right: top, bottom


def inside_ring(x, y):
    d2 = (x - 0.5) ** 2 + (y - 0.5) ** 2
    return RING_INNER ** 2 <= d2 <= RING_OUTER ** 2


def inside_c(x, y):
    left, top, right, bottom = C_BOX
    if not (left <= x <= right and top <= y <= bottom):
        return False
    in_counter = x >= left + C_STROKE and top + C_STROKE <= y <= bottom - C_STROKE
    in_mouth = x >= left + C_STROKE and C_MOUTH[0] <= y <= C_MOUTH[1]
    return not (in_counter or in_mouth)


def gold_at(y):
    """The ring is plain gold; the C darkens towards its foot for some depth."""
    top, bottom = C_BOX[1], C_BOX[3]
    t = min(max((y - top) / (bottom - top), 0.0), 1.0)
    return tuple(g + (d - g) * t for g, d in zip(GOLD, DARKEST))


def sample(x, y):
    if inside_c(x, y):
        return gold_at(y)
    if inside_ring(x, y):
        return GOLD
    return WHITE


def render(size):
    """Opaque RGBA bytes of the mark at `size` px, each pixel the mean of a
    grid of samples, so edges are smooth at every size."""
    grid = max(2, min(8, 512 // size))
    step = 1.0 / (size * grid)
    out = bytearray()
    for py in range(size):
        for px in range(size):
            r = g = b = 0.0
            for sy in range(grid):
                y = (py * grid + sy + 0.5) * step
                for sx in range(grid):
                    c = sample((px * grid + sx + 0.5) * step, y)
                    r, g, b = r + c[0], g + c[1], b + c[2]
            n = grid * grid
            out += bytes((round(r / n), round(g / n), round(b / n), 255))
    return bytes(out)


def png(size, rgba):
    def chunk(kind, payload):
        crc = zlib.crc32(kind + payload) & 0xFFFFFFFF
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", crc)
    stride = size * 4
    raw = b"".join(b"\0" + rgba[y * stride:(y + 1) * stride] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """ICO with one PNG-compressed entry per size (a size of 256 is stored as 0)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs


# ICNS entry types holding PNG data, by pixel size.
ICNS_TYPES = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128),
              (b"ic08", 256), (b"ic09", 512), (b"ic10", 1024)]


def icns(png_of):
    body = b"".join(kind + struct.pack(">I", 8 + len(png_of[size])) + png_of[size]
                    for kind, size in ICNS_TYPES)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


ICO_SIZES = (16, 32, 48, 64, 128, 256)
PNG_FILES = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}


def write_all(folder):
    sizes = sorted(set(ICO_SIZES) | set(PNG_FILES.values()) | {s for _, s in ICNS_TYPES})
    pixels = {size: render(size) for size in sizes}
    png_of = {size: png(size, pixels[size]) for size in sizes}
    files = {"window-icon.rgba": pixels[32],
             "icon.ico": ico([(s, png_of[s]) for s in ICO_SIZES]),
             "icon.icns": icns(png_of)}
    files.update({name: png_of[size] for name, size in PNG_FILES.items()})
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return sorted(files)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name in write_all(target):
        print(os.path.join(target, name))
