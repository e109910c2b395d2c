#!/usr/bin/env python3
"""Cuts the outline fonts the game ships down to the characters it can draw.

  fontsubset.py glyphs --out FILE --tables DIR [--sources FILE...]
      Writes the characters of every string table's texts, printable ASCII (the digits, signs
      and words the game builds itself) and any other character inside a string literal of the
      given sources, one "U+XXXX" a line. The file is left untouched when the set is the same,
      so an edit that adds no character does not cut the fonts again.

  fontsubset.py subset --glyphs FILE --out-dir DIR [--stamp FILE] [--manifest FILE]
                       --font NAME=PATH[:PATH...]...
      Writes each font NAME into DIR holding only those characters (of the ones it has), from the
      first PATH that exists; the manifest names that PATH for each font ("NAME PATH" a line).
      "PATH#N" is face N of a collection (.ttc), written as a single font; a collection named
      without a face gives its first. "PATH@ASCENT,DESCENT" sets the cut's line (the ascent
      above and the descent below the baseline, in ems, no gap) where that file stands in for
      a face of another line height, so labels sized by their line keep their size; the
      manifest then adds the two numbers.
      Every font keeps every listed character it has, so the chain of fallback fonts picks the
      same face for each character as the whole fonts do. A font marked
      "NAME!" is required; any other that is not on the system is left out with a warning (its
      labels then fall back as they would without the package).
"""

import argparse
import os
import re
import sys

STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
UNICODE_ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")
# The decoder's stand-in for a broken byte sequence: a label may have to draw it.
REPLACEMENT_CHARACTER = 0xFFFD


def table_texts(contents):
    """The texts of a "KEY = text" table, with its escapes read as the hosts read them."""
    for line in contents.splitlines():
        if not line or line.startswith("#"):
            continue
        eq = line.find(" = ")
        if eq <= 0:
            continue
        raw, text, i = line[eq + 3 :], [], 0
        while i < len(raw):
            if raw[i] == "\\" and i + 1 < len(raw):
                i += 1
                text.append({"n": "\n", "t": "\t"}.get(raw[i], raw[i]))
            else:
                text.append(raw[i])
            i += 1
        yield "".join(text)


def source_characters(contents):
    """Characters beyond ASCII written inside the source's string literals, as they are or as
    \\u escapes."""
    found = set()
    for literal in STRING_LITERAL.findall(contents):
        found.update(ord(c) for c in literal if ord(c) > 0x7E)
        for short, long in UNICODE_ESCAPE.findall(literal):
            found.add(int(short or long, 16))
    return found


def collect(tables_dir, sources):
    codes = set(range(0x20, 0x7F))
    codes.add(REPLACEMENT_CHARACTER)
    tables = sorted(f for f in os.listdir(tables_dir) if f.endswith(".txt"))
    if not tables:
        raise SystemExit(f"fontsubset: no string tables in {tables_dir}")
    for name in tables:
        with open(os.path.join(tables_dir, name), encoding="utf-8") as f:
            for text in table_texts(f.read()):
                codes.update(ord(c) for c in text if ord(c) >= 0x20)
    for path in sources:
        with open(path, encoding="utf-8", errors="replace") as f:
            codes.update(source_characters(f.read()))
    codes.discard(0xFFFE)
    return codes


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
    return True


def read_glyphs(path):
    with open(path, encoding="utf-8") as f:
        return {int(line.split()[0][2:], 16) for line in f if line.startswith("U+")}


def subset_options(subset):
    options = subset.Options()
    # Labels map characters through the cmap and place them with the 'kern' table (FreeType's
    # kerning); no shaping, so substitutions would only add glyphs nobody reaches.
    options.layout_features = ["kern"]
    options.legacy_kern = True
    # The hinting stays: it is what keeps small labels crisp, and the pictures as they were.
    options.hinting = True
    # The box a label shows for a character no font has.
    options.notdef_outline = True
    # Every name record, the copyright and licence among them.
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    return options


def split_face(path):
    """"file.ttc#2" -> ("file.ttc", 2); a path without a face number is face 0."""
    file, mark, number = path.rpartition("#")
    if mark and number.isdigit():
        return file, int(number)
    return path, 0


def is_collection(path):
    with open(path, "rb") as f:
        return f.read(4) == b"ttcf"


def split_line_box(candidate):
    """"file.ttc#2@1.04,0.27" -> ("file.ttc#2", (1.04, 0.27)); no "@": the file's own line."""
    source, mark, numbers = candidate.partition("@")
    if not mark:
        return candidate, None
    try:
        ascent, descent = (float(n) for n in numbers.split(","))
    except ValueError:
        raise SystemExit(f"fontsubset: {candidate}: want PATH@ASCENT,DESCENT in ems")
    if not (0 < ascent <= 4 and 0 <= descent <= 4):
        raise SystemExit(f"fontsubset: {candidate}: ascent and descent out of range")
    return source, (ascent, descent)


def set_line_box(font, box):
    """The line FreeType reads (hhea; the OS/2 typo and win fields stay the font's own)."""
    em = font["head"].unitsPerEm
    hhea = font["hhea"]
    hhea.ascent = round(box[0] * em)
    hhea.descent = -round(box[1] * em)
    hhea.lineGap = 0


def cut(subset, source, target, codes, line_box=None):
    from fontTools.ttLib import TTFont

    from fontTools.ttLib import TTLibError

    path, face = split_face(source)
    # The source's own date stays, so the same inputs give the same bytes.
    try:
        if is_collection(path):
            font = TTFont(path, fontNumber=face, lazy=False, recalcTimestamp=False)
        elif face:
            raise SystemExit(f"fontsubset: {path} is a single font, it has no face {face}")
        else:
            font = TTFont(path, lazy=False, recalcTimestamp=False)
    except TTLibError as e:
        raise SystemExit(f"fontsubset: {source}: {e}")
    have = set(font.getBestCmap())
    keep = sorted(codes & have)
    subsetter = subset.Subsetter(options=subset_options(subset))
    subsetter.populate(unicodes=keep)
    subsetter.subset(font)
    if line_box:
        set_line_box(font, line_box)
    font.save(target + ".tmp")
    font.close()
    os.replace(target + ".tmp", target)
    return len(keep)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    glyphs = commands.add_parser("glyphs")
    glyphs.add_argument("--out", required=True)
    glyphs.add_argument("--tables", required=True)
    glyphs.add_argument("--sources", nargs="*", default=[])
    cutting = commands.add_parser("subset")
    cutting.add_argument("--glyphs", required=True)
    cutting.add_argument("--out-dir", required=True)
    cutting.add_argument("--stamp")
    cutting.add_argument("--manifest")
    cutting.add_argument("--font", action="append", default=[], required=True)
    args = parser.parse_args()

    if args.command == "glyphs":
        codes = collect(args.tables, args.sources)
        text = "".join(f"U+{c:04X}\n" for c in sorted(codes))
        if write_if_changed(args.out, text):
            print(f"fontsubset: {len(codes)} characters in {args.out}")
        return 0

    try:
        from fontTools import subset
    except ImportError:
        print("fontsubset: Python's fontTools is missing (Debian's python3-fonttools; scripts/setup installs it)",
              file=sys.stderr)
        return 1
    import logging

    logging.getLogger("fontTools").setLevel(logging.ERROR)
    codes = read_glyphs(args.glyphs)
    os.makedirs(args.out_dir, exist_ok=True)
    failed = False
    manifest = []
    for font_entry in args.font:
        name, _, paths = font_entry.partition("=")
        required = name.endswith("!")
        name = name.rstrip("!")
        candidates = [split_line_box(p) for p in paths.split(":")]
        source, box = next(((p, b) for p, b in candidates if os.path.isfile(split_face(p)[0])), (None, None))
        target = os.path.join(args.out_dir, name)
        if source is None:
            print(f"fontsubset: font {name} not found on this system ({paths})", file=sys.stderr)
            if os.path.exists(target):
                os.remove(target)
            failed = failed or required
            continue
        kept = cut(subset, source, target, codes, box)
        manifest.append(f"{name} {source} {box[0]:g} {box[1]:g}\n" if box else f"{name} {source}\n")
        print(f"fontsubset: {name}: {kept} characters from {source}, "
              f"{os.path.getsize(split_face(source)[0])} -> {os.path.getsize(target)} bytes")
    if failed:
        return 1
    if args.manifest:
        write_if_changed(args.manifest, "".join(manifest))
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("")
    return 0


if __name__ == "__main__":
    sys.exit(main())
