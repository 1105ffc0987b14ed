"""Screen pixels as the tests read them: X's frame-buffer dumps and the
compositor's screenshots turned into rows of RGB bytes, PNG files for
failed tests, and the share of an area in one colour."""
import struct
import zlib


def xwd_to_rgb(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    offset = header_size + ncolors * 12
    rows = []
    step = bits_per_pixel // 8
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        if byte_order == 0:  # LSBFirst: B G R X
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::step], line[1::step], line[0::step]
        else:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[step - 3::step], line[step - 2::step], line[step - 1::step]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(
            ">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def parse_ppm(data):
    """A binary PPM (P6, 8 bits) as (width, height, rows of RGB bytes)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    width, height = int(fields[1]), int(fields[2])
    pos += 1
    return width, height, [data[pos + 3 * width * y:pos + 3 * width * (y + 1)]
                           for y in range(height)]


def share_of_colour(pixels, area, rgb, tolerance=3):
    """The share of the pixels in `area` (x, y, width, height) that have the
    colour `rgb`, give or take `tolerance` per channel."""
    _, _, rows = pixels
    x, y, width, height = area
    matching = 0
    for row in rows[y:y + height]:
        line = row[3 * x:3 * (x + width)]
        matching += sum(1 for i in range(0, len(line), 3)
                        if all(abs(line[i + c] - rgb[c]) <= tolerance for c in range(3)))
    return matching / float(width * height)


class Pixels:
    """What a screen offers on top of its own `pixels()`."""

    def screenshot(self, path):
        write_png(path, *self.pixels())

    def share_of_colour(self, area, rgb, tolerance=3):
        return share_of_colour(self.pixels(), area, rgb, tolerance)
