#!/usr/bin/env python3
"""Turns a screenshot into what a player with deuteranopia or protanopia sees, to check that the
board's rows stay apart without their colours.

    tools/cvd/cvd.py IN.png OUT-PREFIX        writes OUT-PREFIX-deuteranopia.png and -protanopia.png
    tools/cvd/cvd.py --distances R,G,B ...    CIE76 colour distances between the colours, as seen
                                              with normal vision and under each simulation

The simulation is the Machado, Oliveira and Fernandes (2009) model at full severity, applied to
linear RGB. Plain Python (zlib and struct): reads 8-bit RGB or RGBA PNGs, writes RGB.
"""

import struct
import sys
import zlib

MATRICES = {
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
}


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(l):
    l = min(1.0, max(0.0, l))
    c = l * 12.92 if l <= 0.0031308 else 1.055 * l ** (1 / 2.4) - 0.055
    return int(round(c * 255))


LINEAR = [to_linear(float(i)) for i in range(256)]
# Linear values back to 8 bits through a fine table: exact enough and far faster per pixel.
STEPS = 8192
SRGB = [to_srgb(i / (STEPS - 1)) for i in range(STEPS)]


def simulate_rgb(rgb, kind):
    m = MATRICES[kind]
    r, g, b = (LINEAR[v] for v in rgb)
    out = []
    for row in m:
        l = row[0] * r + row[1] * g + row[2] * b
        out.append(SRGB[int(min(1.0, max(0.0, l)) * (STEPS - 1) + 0.5)])
    return tuple(out)


# --- PNG ----------------------------------------------------------------------------------------

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if not header:
        raise ValueError("%s: no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA, not interlaced" % path)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 255
        previous = line
        if bpp == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(rgb)
        else:
            rows.append(line)
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def simulate_rows(rows, kind):
    cache = {}
    out = []
    for row in rows:
        line = bytearray(len(row))
        for i in range(0, len(row), 3):
            key = bytes(row[i:i + 3])
            value = cache.get(key)
            if value is None:
                value = cache[key] = simulate_rgb(key, kind)
            line[i], line[i + 1], line[i + 2] = value
        out.append(line)
    return out


# --- Colour distance ----------------------------------------------------------------------------

def lab(rgb):
    r, g, b = (LINEAR[v] for v in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(a, b):
    return sum((p - q) ** 2 for p, q in zip(lab(a), lab(b))) ** 0.5


def main(argv):
    if len(argv) >= 2 and argv[0] == "--distances":
        colours = [tuple(int(v) for v in c.split(",")) for c in argv[1:]]
        for view in ("normal", "deuteranopia", "protanopia"):
            seen = colours if view == "normal" else [simulate_rgb(c, view) for c in colours]
            pairs = []
            for i in range(len(seen)):
                for j in range(i + 1, len(seen)):
                    pairs.append("%s-%s %.0f" % (argv[1 + i], argv[1 + j], delta_e(seen[i], seen[j])))
            print("%-12s %s" % (view, "; ".join(pairs)))
        return 0
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    width, height, rows = read_png(argv[0])
    for kind in MATRICES:
        out = "%s-%s.png" % (argv[1], kind)
        write_png(out, width, height, simulate_rows(rows, kind))
        print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
