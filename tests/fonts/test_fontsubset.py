#!/usr/bin/env python3
"""The outline fonts cut to the characters the game draws (tools/assetgen/fontsubset.py).

    test_fontsubset.py BUILD_DIR

The fonts in BUILD_DIR/assets/fonts hold every listed character the system's whole font has and
no other (CutFonts in test_labels shows they draw them as the whole fonts do); and on fixtures, a
character added to a table or a string literal is in the next cut while comments and keys are
not.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "tools", "assetgen", "fontsubset.py")
TABLES = os.path.join(ROOT, "hosts", "desktop", "strings")
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev")
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
DROID = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
CJK_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"


def open_font(source):
    """A font file, or face N of a collection written "file.ttc#N"."""
    path, mark, number = source.rpartition("#")
    if mark and number.isdigit():
        return TTFont(path, fontNumber=int(number))
    return TTFont(source)


def notdef_has_outline(font):
    """Whether the box for a missing character draws something, in either outline format."""
    from fontTools.pens.boundsPen import BoundsPen

    pen = BoundsPen(font.getGlyphSet())
    font.getGlyphSet()[".notdef"].draw(pen)
    return pen.bounds is not None


def run(*args, check=True):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, check=check)


def read_glyphs(path):
    with open(path) as f:
        return {int(line[2:], 16) for line in f if line.startswith("U+")}


class ShippedFonts(unittest.TestCase):
    """The build's fonts against the system files they were cut from."""

    @classmethod
    def setUpClass(cls):
        cls.glyphs = read_glyphs(os.path.join(BUILD, "fonts", "glyphs.txt"))
        with open(os.path.join(BUILD, "fonts", "sources.txt")) as f:
            # "NAME PATH" or "NAME PATH ASCENT DESCENT" (the line it was given).
            cls.sources = dict(line.split()[:2] for line in f.read().splitlines() if line.strip())

    def test_every_language_font_is_cut(self):
        # The chain the labels use: DejaVu behind every font, and each language's own.
        self.assertEqual(set(self.sources),
                         {"DejaVuSans-Bold.ttf", "DroidSansFallback.ttf", "DroidSansFallback.zh-Hant.ttf",
                          "MTLmr3m.ttf", "UnDotumBold.ttf"})
        # The digits and signs the game builds, and every table's characters.
        self.assertTrue(set(range(0x20, 0x7F)) <= self.glyphs)
        for name in os.listdir(TABLES):
            with open(os.path.join(TABLES, name), encoding="utf-8") as f:
                for line in f.read().splitlines():
                    if line and not line.startswith("#") and " = " in line:
                        text = line.split(" = ", 1)[1]
                        missing = {c for c in text if ord(c) >= 0x20 and ord(c) not in self.glyphs}
                        self.assertFalse(missing, "%s: %s" % (name, line))

    def test_each_font_has_the_listed_characters_of_the_whole_font_and_nothing_else(self):
        # How they draw, hinting and kerning included, is CutFonts (test_labels), through FreeType.
        for name, source in self.sources.items():
            with self.subTest(font=name):
                whole = open_font(source)
                cut = TTFont(os.path.join(BUILD, "assets", "fonts", name))
                whole_codes = set(whole.getBestCmap())
                # The same characters of the list: the fallback chain picks the same face.
                self.assertEqual(set(cut.getBestCmap()), whole_codes & self.glyphs)
                # The source's date, not the build's: the same inputs give the same bytes.
                self.assertEqual(cut["head"].modified, whole["head"].modified)
                # The box shown for a character no font has.
                self.assertTrue(notdef_has_outline(cut))
                self.assertLess(os.path.getsize(os.path.join(BUILD, "assets", "fonts", name)),
                                os.path.getsize(source.rpartition("#")[0] or source) / 2)

    def test_each_cjk_language_font_is_a_bold_face_of_its_region(self):
        regions = {"MTLmr3m.ttf": "JP", "UnDotumBold.ttf": "KR", "DroidSansFallback.ttf": "SC",
                   "DroidSansFallback.zh-Hant.ttf": "TC"}
        for name, region in regions.items():
            with self.subTest(font=name):
                cut = TTFont(os.path.join(BUILD, "assets", "fonts", name))
                self.assertEqual(cut["name"].getDebugName(1), "Noto Sans CJK " + region)
                self.assertEqual(cut["OS/2"].usWeightClass, 700)


class Fixtures(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.tables = os.path.join(self.dir, "strings")
        shutil.copytree(TABLES, self.tables)
        self.glyphs = os.path.join(self.dir, "glyphs.txt")
        self.fonts = os.path.join(self.dir, "fonts")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def cut(self, *sources, fonts=("DejaVuSans-Bold.ttf!=" + DEJAVU, "DroidSansFallback.ttf=" + DROID)):
        run("glyphs", "--out", self.glyphs, "--tables", self.tables, "--sources", *sources)
        args = ["subset", "--glyphs", self.glyphs, "--out-dir", self.fonts]
        for font in fonts:
            args += ["--font", font]
        return run(*args, check=False)

    def codes(self, name):
        return set(TTFont(os.path.join(self.fonts, name)).getBestCmap())

    def test_a_character_added_to_a_table_is_in_the_next_cut(self):
        # U+2603 and U+9F98 are in the system's fonts and in no shipped table.
        self.assertEqual(self.cut().returncode, 0)
        self.assertNotIn(0x2603, self.codes("DejaVuSans-Bold.ttf"))
        self.assertNotIn(0x9F98, self.codes("DroidSansFallback.ttf"))
        self.write("strings/xx.txt",
                   "# a comment is not drawn: \u2604\n"
                   "SNOW = \u2603\\n\u9F98\n"
                   "KEY\u2605 = plain\n")
        self.assertEqual(self.cut().returncode, 0)
        self.assertIn(0x2603, self.codes("DejaVuSans-Bold.ttf"))
        self.assertIn(0x9F98, self.codes("DroidSansFallback.ttf"))
        # A comment, a key and the "n" of a line break are not texts.
        dejavu = self.codes("DejaVuSans-Bold.ttf")
        self.assertNotIn(0x2604, dejavu)
        self.assertNotIn(0x2605, dejavu)
        self.assertNotIn(0x0A, dejavu)

    def test_string_literals_of_the_sources_count_and_their_comments_do_not(self):
        source = self.write("src/Texts.cpp",
                            '// an arrow in a comment: \u2192\n'
                            'const char* a = "LEVEL \u2026";\n'
                            'const char* b = "\\u2022 \\"quoted\\"";\n')
        self.assertEqual(self.cut(source).returncode, 0)
        dejavu = self.codes("DejaVuSans-Bold.ttf")
        self.assertIn(0x2026, dejavu)
        self.assertIn(0x2022, dejavu)
        self.assertNotIn(0x2192, dejavu)

    def test_an_unchanged_set_leaves_the_list_alone(self):
        self.assertEqual(self.cut().returncode, 0)
        os.utime(self.glyphs, (1, 1))
        self.write("strings/xx.txt", "AGAIN = 0123 ABC\n")  # nothing new
        run("glyphs", "--out", self.glyphs, "--tables", self.tables)
        self.assertEqual(os.stat(self.glyphs).st_mtime, 1)
        self.write("strings/xx.txt", "AGAIN = \u00C6\n")
        run("glyphs", "--out", self.glyphs, "--tables", self.tables)
        self.assertNotEqual(os.stat(self.glyphs).st_mtime, 1)

    def test_a_face_of_a_collection_is_cut_as_a_font_of_its_own(self):
        # U+4ECA has a form of its own in each region's face.
        self.write("strings/xx.txt", "NOW = \u4ECA\n")
        fonts = ("DejaVuSans-Bold.ttf!=" + DEJAVU, "Ja.ttf=" + CJK_BOLD + "#0", "Sc.ttf=" + CJK_BOLD + "#2",
                 "First.ttf=" + CJK_BOLD, "Lined.ttf=/nowhere/Gone.ttf@2,1:" + CJK_BOLD + "#1@0.963,0.25")
        result = self.cut(fonts=fonts)
        self.assertEqual(result.returncode, 0, result.stderr)
        ja, sc, first = (TTFont(os.path.join(self.fonts, n)) for n in ("Ja.ttf", "Sc.ttf", "First.ttf"))
        self.assertEqual(ja["name"].getDebugName(1), "Noto Sans CJK JP")
        self.assertEqual(sc["name"].getDebugName(1), "Noto Sans CJK SC")
        self.assertEqual(first["name"].getDebugName(1), "Noto Sans CJK JP", "no face named: the first")
        self.assertIn(0x4ECA, ja.getBestCmap())
        self.assertNotEqual(ja.getBestCmap()[0x4ECA], sc.getBestCmap()[0x4ECA])
        # The line given to the candidate that was found, and only to it; the manifest says so.
        lined = TTFont(os.path.join(self.fonts, "Lined.ttf"))
        self.assertEqual((lined["hhea"].ascent, lined["hhea"].descent, lined["hhea"].lineGap), (963, -250, 0))
        self.assertEqual(ja["hhea"].ascent, TTFont(CJK_BOLD, fontNumber=0)["hhea"].ascent)
        manifest = os.path.join(self.dir, "sources.txt")
        self.assertEqual(run("subset", "--glyphs", self.glyphs, "--out-dir", self.fonts, "--manifest", manifest,
                             "--font", "Lined.ttf=" + CJK_BOLD + "#1@0.963,0.25", "--font", "Ja.ttf=" + CJK_BOLD + "#0",
                             check=False).returncode, 0)
        with open(manifest) as f:
            self.assertEqual(f.read().splitlines(), ["Lined.ttf %s#1 0.963 0.25" % CJK_BOLD, "Ja.ttf %s#0" % CJK_BOLD])
        # A missing face, a face of a single font or a line that is no line is a mistake in the
        # list, not a warning.
        for bad in ("Bad.ttf=" + CJK_BOLD + "#99", "Bad.ttf=" + DEJAVU + "#1", "Bad.ttf=" + DEJAVU + "@big",
                    "Bad.ttf=" + DEJAVU + "@0,0.2"):
            result = self.cut(fonts=("DejaVuSans-Bold.ttf!=" + DEJAVU, bad))
            self.assertNotEqual(result.returncode, 0, bad)
            self.assertIn("fontsubset:", result.stderr)

    def test_a_missing_language_font_warns_and_a_missing_required_one_fails(self):
        self.write("fonts/Gone.ttf", "stale")
        result = self.cut(fonts=("DejaVuSans-Bold.ttf!=" + DEJAVU, "Gone.ttf=/nowhere/Gone.ttf"))
        self.assertEqual(result.returncode, 0)
        self.assertIn("Gone.ttf not found", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.fonts, "Gone.ttf")))
        result = self.cut(fonts=("DejaVuSans-Bold.ttf!=/nowhere/DejaVuSans-Bold.ttf",))
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
