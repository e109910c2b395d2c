#!/usr/bin/env python3
"""The gallery's layout check on small hand-made dumps: what counts as a fault and what not."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gallery"))
import gallery  # noqa: E402

SCREEN = (540, 960)


def text(t, x, y, w, h):
    return {"text": t, "box": [x, y, w, h]}


def faults(texts=(), buttons=None, size=SCREEN):
    return sorted(gallery.faults_of({"texts": list(texts), "buttons": buttons or {}}, size))


class Overlaps(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (name, texts, faults expected)
            ("side by side, touching", [text("LEVEL", 10, 10, 100, 30), text("6", 110, 10, 20, 30)], []),
            ("stacked lines, touching", [text("A", 10, 10, 100, 30), text("B", 10, 40, 100, 30)], []),
            ("a hair's overlap (rounding)", [text("A", 10, 10, 100, 30), text("B", 109.7, 10, 50, 30)], []),
            ("score over its caption", [text("3100", 160, 390, 220, 80), text("SCORE", 214, 380, 112, 34)],
             [("overlap", "'3100' and 'SCORE'")]),
            ("one inside another", [text("PANEL TEXT", 50, 50, 400, 100), text("0/11", 200, 60, 100, 50)],
             [("overlap", "'PANEL TEXT' and '0/11'")]),
            ("two lines shown as one", [text("A\nB", 0, 0, 50, 50), text("C", 40, 40, 50, 50)],
             [("overlap", "'A / B' and 'C'")]),
        ]
        for name, texts, want in cases:
            with self.subTest(name):
                self.assertEqual(faults(texts), sorted(want))

    def test_a_parked_text_overlaps_nothing(self):
        # A notification waits left of the screen before it slides in.
        self.assertEqual(faults([text("GREAT!", -270, 285, 191, 54), text("GOOD!", -270, 285, 191, 54)]), [])


class OffScreen(unittest.TestCase):
    def test_texts(self):
        cases = [
            ("inside, on the edges", text("A", 0, 0, 540, 960), []),
            ("past the right edge", text("CREDITS", 500, 10, 80, 30), [("off-screen text", "'CREDITS'")]),
            ("below the bottom", text("START", 200, -279, 140, 60), [("off-screen text", "'START'")]),
            ("above the top", text("LEVEL", 10, 940, 100, 30), [("off-screen text", "'LEVEL'")]),
            ("wholly left (parked)", text("GREAT!", -270, 285, 191, 54), []),
            ("wholly right (parked)", text("GREAT!", 540, 285, 191, 54), []),
        ]
        for name, t, want in cases:
            with self.subTest(name):
                self.assertEqual(faults([t]), want)

    def test_buttons_are_checked_in_the_game_frame(self):
        # A landscape window's game is a 405 x 720 frame: a button at x 500 is off it.
        size = gallery.game_size("1280x720")
        self.assertEqual(size, (405, 720))
        self.assertEqual(faults(buttons={"startButton": [300, 10, 150, 60]}, size=size),
                         [("off-screen button", "startButton")])
        self.assertEqual(faults(buttons={"startButton": [100, 10, 150, 60]}, size=size), [])
        self.assertEqual(faults(buttons={"startButton": [100, -300, 150, 60]}, size=size),
                         [("off-screen button", "startButton")])


class TextsAndButtons(unittest.TestCase):
    def test_a_caption_is_inside_its_button_and_a_stray_text_is_not(self):
        button = {"startButton": [175, 210, 190, 73]}
        self.assertEqual(faults([text("START", 183, 218, 175, 58)], button), [])
        self.assertEqual(faults([text("MAKE ROWS OF 11", 100, 260, 340, 40)], button),
                         [("text over button", "'MAKE ROWS OF 11' and startButton")])


class Frames(unittest.TestCase):
    def test_game_size(self):
        for shape, want in (("540x960", (540, 960)), ("1080x2400", (1080, 2400)), ("820x1180", (820, 1180)),
                            ("1536x2048", (1536, 2048)), ("1280x720", (405, 720)), ("1000x1000", (750, 1000))):
            with self.subTest(shape):
                self.assertEqual(gallery.game_size(shape), want)


class AllowList(unittest.TestCase):
    def write(self, body):
        f = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8")
        f.write(body)
        f.close()
        self.addCleanup(os.unlink, f.name)
        return f.name

    def test_matches_state_shape_kind_and_detail(self):
        allow = gallery.load_allow(self.write(
            "# known\n"
            "tutorial * step * | 540x960 | overlap | '*/11' and * | the panel lies over a total\n"
            "endless end | 360x640 | overlap | '[0-9]*' and * | the score block\n"))
        cases = [
            (("tutorial 0 step 3", "540x960", "overlap", "'0/11' and 'YOUR TILE'"), True),
            (("tutorial 0 step 3", "360x640", "overlap", "'0/11' and 'YOUR TILE'"), False),  # other shape
            (("tutorial 0 step 3", "540x960", "off-screen text", "'0/11'"), False),          # other kind
            (("title", "540x960", "overlap", "'0/11' and 'X'"), False),                      # other state
            (("endless end", "360x640", "overlap", "'3100' and 'SCORE'"), True),
            (("endless end", "360x640", "overlap", "'BEST' and 'SCORE'"), False),            # other detail
        ]
        for row, want in cases:
            with self.subTest(row):
                self.assertEqual(gallery.allowed(allow, *row), want)

    def test_an_entry_needs_a_named_shape_and_a_reason(self):
        for bad in ("title | * | overlap | * | every shape\n", "title | 540x960 | overlap | *\n",
                    "title | 540x960 | overlap | * | \n"):
            with self.subTest(bad):
                with self.assertRaises(SystemExit):
                    gallery.load_allow(self.write(bad))


class TutorialSteps(unittest.TestCase):
    """A tutorial whose panel takes taps only once it rests: a picture's wait lets a tap through
    that the same play without the picture lost, so each picture must be found on the script as
    it stands, and named by what its own dump shows."""

    SETTLE = 0.75  # a step's panel takes taps this long after the tap that brought it

    def fake_sim(self, sim, lines):
        step, clock, rests_at, dumps = -1, 0.0, None, []
        for line in lines:
            word = line.split()[0]
            if word == "level":
                step, clock, rests_at = 0, 0.0, 1.5
            elif word == "wait":
                clock += float(line.split()[1])
            elif word == "tap" and step >= 0 and clock >= rests_at:
                step, rests_at = step + 1, clock + self.SETTLE
            elif word == "dump":
                dumps.append({"game": {"tutorialStep": step}, "scene": "game", "page": ""})
        return dumps, ""

    def test_every_step_has_one_picture_of_it(self):
        real = gallery.run_sim
        gallery.run_sim = self.fake_sim
        self.addCleanup(setattr, gallery, "run_sim", real)
        # Its first tap comes while the first panel still settles, as the recorded plays' do.
        moves = ["tap 540 960", "wait 0.8"] * 4
        t = gallery.tutorial_tour("sim", "540x960", "en", "key", 11, 0, moves)
        # With the pictures' waits every tap gets through: five steps, each named as it shows.
        self.assertEqual(t.shots, ["tutorial 0 step %d" % n for n in range(5)])
        dumps, _ = self.fake_sim("sim", t.lines)
        self.assertEqual([d["game"]["tutorialStep"] for d in dumps], list(range(5)))


class Glyphs(unittest.TestCase):
    def test_missing_glyph_lines_from_both_font_kinds(self):
        log = ("[warning] outline font DroidSansFallback.ttf: no glyph for U+004C in it or its fallback fonts; "
               "showing its box\n[warning] bitmap font 11FontShadow.fnt has no glyph for U+0416\n[info] other\n")
        self.assertEqual(sorted(set(gallery.GLYPH_RE.findall(log))), ["U+004C", "U+0416"])


class Shapes(unittest.TestCase):
    def test_a_text_stays_on_its_shape(self):
        tab = [100, 800, 300, 80]
        cases = [
            ("inside its tab", dict(shape=tab, box=[150, 815, 200, 50]), []),
            ("a corner's worth past the edge", dict(shape=tab, box=[98, 815, 200, 50]), []),
            ("wider than its tab", dict(shape=tab, box=[80, 815, 340, 50]), [("text off its shape", "'NIVEAUX'")]),
            ("taller than its tab", dict(shape=tab, box=[150, 790, 200, 100]), [("text off its shape", "'NIVEAUX'")]),
            ("no shape", dict(box=[80, 815, 340, 50]), []),
        ]
        for name, fields, want in cases:
            with self.subTest(name):
                self.assertEqual(faults([dict(text="NIVEAUX", **fields)]), want)

    def test_a_text_stays_clear_of_tiles(self):
        tile = [200, 400, 100, 100]
        cases = [
            ("beside a tile", [{"box": [300, 400, 100, 100], "above": True}], []),
            ("into the rim, drawn over it", [{"box": tile, "above": True}], [("text over tile", "'13/11'")]),
            ("behind a tile", [{"box": tile, "above": False}], [("text under tile", "'13/11'")]),
        ]
        for name, tiles, want in cases:
            with self.subTest(name):
                self.assertEqual(faults([dict(text="13/11", box=[120, 420, 90, 40], tiles=tiles)]), want)


if __name__ == "__main__":
    unittest.main()
