#!/usr/bin/env python3
"""Draws the level table's win rates by level: plot.py TABLE OUT.svg [OUT.png]

One bar a level for the strong player and a dot for the one-move chooser, with the 50 % and
90 % lines the table is judged by. Needs nothing beyond Python's standard library (the PNG is
written with zlib), so it runs wherever the simulator does.
"""
import struct
import sys
import zlib

W, H = 980, 300          # picture size in pixels
LEFT, RIGHT, TOP, BOTTOM = 40, 10, 20, 30
STRONG = (64, 160, 255)  # the game's blue row
GREEDY = (255, 90, 140)  # the pink row
GRID = (200, 200, 200)


def read_table(path):
    levels = []
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or line.startswith("endless") or not line.strip():
            continue
        parts = line.split()
        try:
            level = int(parts[0])
            percents = [p for p in parts if p.endswith("%")]
            strong, greedy = (float(p[:-1]) for p in percents[:2])
        except (ValueError, IndexError):
            continue
        levels.append((level, strong, greedy))
    return levels


def geometry(levels):
    first, last = levels[0][0], levels[-1][0]
    step = (W - LEFT - RIGHT) / (last - first + 1)
    x = lambda level: LEFT + (level - first) * step
    y = lambda percent: TOP + (100.0 - percent) / 100.0 * (H - TOP - BOTTOM)
    return step, x, y


def svg(levels, out):
    step, x, y = geometry(levels)
    rgb = lambda c: "rgb(%d,%d,%d)" % c
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" font-size="11">' % (W, H),
             '<rect width="100%" height="100%" fill="white"/>']
    for percent in (0, 50, 90, 100):
        lines.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="%s"/>' % (LEFT, W - RIGHT, y(percent), y(percent), rgb(GRID)))
        lines.append('<text x="4" y="%.1f">%d%%</text>' % (y(percent) + 4, percent))
    for level, strong, greedy in levels:
        lines.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (
            x(level) + 1, y(strong), max(step - 2, 1), y(0) - y(strong), rgb(STRONG)))
        lines.append('<circle cx="%.1f" cy="%.1f" r="2.5" fill="%s"/>' % (x(level) + step / 2, y(greedy), rgb(GREEDY)))
        if level % 10 == 0:
            lines.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (x(level) + step / 2, H - 10, level))
    lines.append('<text x="%d" y="14" fill="%s">strong player</text>' % (LEFT + 10, rgb(STRONG)))
    lines.append('<text x="%d" y="14" fill="%s">one-move chooser</text>' % (LEFT + 110, rgb(GREEDY)))
    lines.append("</svg>")
    open(out, "w", encoding="utf-8").write("\n".join(lines) + "\n")


def png(levels, out):
    step, x, y = geometry(levels)
    pixels = [[(255, 255, 255)] * W for _ in range(H)]

    def fill(x0, y0, x1, y1, colour):
        for row in range(max(int(y0), 0), min(int(y1), H)):
            for col in range(max(int(x0), 0), min(int(x1), W)):
                pixels[row][col] = colour

    for percent in (0, 50, 90, 100):
        fill(LEFT, y(percent), W - RIGHT, y(percent) + 1, GRID)
    for level, strong, greedy in levels:
        fill(x(level) + 1, y(strong), x(level) + max(step - 1, 2), y(0), STRONG)
        cx, cy = x(level) + step / 2, y(greedy)
        fill(cx - 2, cy - 2, cx + 3, cy + 3, GREEDY)
        if level % 10 == 0:
            fill(cx, y(0), cx + 1, y(0) + 6, (0, 0, 0))
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    levels = read_table(sys.argv[1])
    if not levels:
        print("plot: no level lines in %s" % sys.argv[1], file=sys.stderr)
        return 1
    svg(levels, sys.argv[2])
    if len(sys.argv) == 4:
        png(levels, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
