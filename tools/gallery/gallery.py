#!/usr/bin/env python3
"""Every screen in every shape and language: reaches each state with simulator scripts, checks
the dumps (no two texts overlap, nothing leaves the screen or its shape, no text on a tile, no
glyph missing) and, with
--pictures, draws the same scripts in the real window under Xvfb and puts one contact sheet per
language together.

    gallery.py --sim SIM [--numbrel NUMBREL] [--out DIR] [--shapes ...] [--langs ...]
               [--allow FILE] [--pictures] [--jobs N]

Exit status 0 when every fault found is in the allow-list, 1 otherwise, 2 when a state cannot
be reached (a script that stops, a button that is not there).
"""

import argparse
import fnmatch
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PLAYS = os.path.join(ROOT, "tests", "golden", "plays.txt")

SHAPES = ["360x640", "540x960", "1080x2400", "820x1180", "1536x2048", "1280x720"]
LANGS = ["en", "de", "es", "fr", "it", "pt", "ru", "ja", "ko", "zh-Hans", "zh-Hant"]

# A win the golden corpus's player found (seed and moves), and the daily game it found; the
# deals follow the seed alone, so they play the same in every shape.
CAMPAIGN_WIN = ("play-type00-level03-phone-s100", 100, 3)
DAILY_WIN = ("daily-play-slot2-s132", 132, 2)
TUTORIALS = [("tutorial-level%d-phone-s11" % level, 11, level) for level in (0, 1, 2)]
DATE = (2024, 3, 15)
PLAYER_LEVEL = "oeerf003 int 30"      # a player well into the campaign
DAILY_PLAYER = "oeerf003 int 350"     # one who has the daily training
RECORDS_PLAYER = "oeerf003 int 245"   # level 35: some campaign achievements earned, some not
# Level indexes as `level` takes them (the badge shows one more).
ONE_CARD_LEVEL = 13                   # against the clock: one card on the level's panel
TWO_CARD_LEVEL = 33                   # clearance against the clock: the timer's card and the goal's

EPS = 0.5  # screen points two boxes may share, or a box may stick out, before it counts


class Unreachable(Exception):
    pass


def game_size(shape):
    """The game's own frame: a landscape window plays in a 9:16 frame of its full height."""
    w, h = (int(v) for v in shape.split("x"))
    if w > h:
        w = max(1, round(h * 9 / 16))
    elif h / w < 1.3:
        w = max(1, round(h * 3 / 4))
    return w, h


def run_sim(sim, lines):
    r = subprocess.run([sim, "-"], input="\n".join(lines) + "\n", capture_output=True, text=True)
    if r.returncode != 0:
        raise Unreachable("numbrel-sim stopped (%d): %s" % (r.returncode, r.stderr.strip().splitlines()[-1:]))
    dumps = [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]
    return dumps, r.stderr


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


class Tour:
    """One script through several states: `shot` marks a state (a dump line), `tap` presses a
    control found in the dump of the script so far."""

    def __init__(self, sim, name, shape, lang, seed, settings=()):
        self.sim, self.name, self.shape, self.lang = sim, name, shape, lang
        w, h = game_size(shape)
        self.size = (w, h)
        self.lines = ["seed %d" % seed, "lang %s" % lang, "size %d %d" % (w, h)]
        self.lines += ["setting " + s for s in settings]
        self.shots = []

    def add(self, *lines):
        self.lines += lines

    def probe(self):
        dumps, _ = run_sim(self.sim, self.lines + ["dump"])
        return dumps[-1]

    def tap(self, button, wait=1.0, state=None):
        d = state or self.probe()
        box = d["buttons"].get(button)
        if not box:
            raise Unreachable("%s %s %s: no %s (buttons: %s)" %
                              (self.name, self.shape, self.lang, button, ", ".join(sorted(d["buttons"]))))
        x, y = centre(box)
        self.add("tap %s %s" % (fmt(x), fmt(y)), "wait %s" % fmt(wait))

    def shot(self, state):
        self.add("dump")
        self.shots.append(state)


def load_plays():
    plays = {}
    with open(PLAYS) as f:
        for line in f:
            if "\t" in line and not line.startswith("#"):
                key, moves = line.rstrip("\n").split("\t", 1)
                plays[key] = moves.split(";") if moves else []
    return plays


def replay(tour, moves, start_button=True):
    """A searched play's moves in this shape: its first tap was START, the others the screen's
    centre (notifications, tutorial texts)."""
    w, h = tour.size
    first = start_button
    for m in moves:
        if m.startswith("tap "):
            if first:
                tour.tap("startButton", wait=0)
                first = False
            else:
                tour.add("tap %s %s" % (fmt(w / 2), fmt(h / 2)))
        else:
            tour.add(m)


def lose(tour, limits=(60, 200)):
    """Swipes round the rows until the game ends (four rows locked), dismissing what the game
    shows on the way. A run with a dump after every fifth swipe finds where it ends (a short
    run first: most games end in it)."""
    for limit in limits:
        if lose_within(tour, limit):
            return
    raise Unreachable("%s %s %s: the game did not end in %d swipes" % (tour.name, tour.shape, tour.lang, limits[-1]))


def lose_within(tour, limit):
    order = ["up", "up", "right", "down", "left", "left", "up", "right", "right", "down"]
    w, h = tour.size
    moves = []
    for i in range(limit):
        moves += ["swipe " + order[i % len(order)], "wait 0.5"]
        if i % 5 == 4:
            moves += ["tap %s %s" % (fmt(w / 2), fmt(h / 2)), "wait 0.3"]
    probe, marks = list(tour.lines) + ["dump"], [0]
    for j, line in enumerate(moves):
        probe.append(line)
        if line == "wait 0.3":
            probe.append("dump")
            marks.append(j + 1)
    dumps, _ = run_sim(tour.sim, probe)
    for mark, d in zip(marks, dumps):
        if (d["game"] or {}).get("ended"):
            tour.add(*moves[:mark])
            return True
    return False


def tours(sim, shape, lang, plays):
    """Every tour for one shape and language, each a function that writes its script and
    returns it (one that cannot reach its state raises Unreachable and the others go on)."""
    out = []

    def tour(fn):
        out.append(fn)
        return fn

    @tour
    def menus():
        t = Tour(sim, "menus", shape, lang, 7, [PLAYER_LEVEL])
        t.add("start", "wait 0.5")
        t.shot("splash")
        t.add("wait 3")
        t.shot("title")
        for button, page, back in (("levelsButton", "levels", "levelSelectBackButton"),
                                   ("endlessButton", "endless", "endlessBackButton"),
                                   ("optionsButton", "options", "optionsBackButton"),
                                   ("creditsButton", "credits", "creditsBackButton")):
            t.tap(button)
            t.shot(page)
            if page == "levels":
                t.tap("pageRightButton")
                t.shot("levels page 2")
            t.tap(back)
        return t

    @tour
    def records():
        # The window's own pages of the games services: achievements earned on a known day
        # (the script's date) and not, a score (a DETONATOR game left to run out) and the
        # records that game leaves.
        t = Tour(sim, "records", shape, lang, 9, [RECORDS_PLAYER, "oeerf005 int 120000"])
        t.add("start", "wait 3")
        t.tap("dailyButton")
        t.add("date %d %d %d" % DATE, "wait 2")
        t.tap("trainingBackButton")
        t.add("endless 5", "wait 1.5")
        t.tap("startButton", wait=3)
        for _ in range(12):
            if (t.probe()["game"] or {}).get("ended"):
                break
            t.add("wait 5")
        t.add("wait 3")
        t.tap("resultsQuitButton", wait=2)
        t.tap("optionsButton")
        t.tap("achievementsRow")
        t.shot("achievements")
        for _ in range(3):
            t.tap("achievementsRightButton")
        t.shot("achievements classic")
        t.tap("achievementsBackButton")
        t.tap("optionsBackButton")
        t.tap("endlessButton")
        t.tap("leaderboardsRow")
        t.shot("leaderboards empty")
        t.tap("leaderboardsLeftButton")
        t.shot("leaderboards")
        t.tap("recordsRow")
        t.shot("records")
        return t

    @tour
    def calendar():
        t = Tour(sim, "calendar", shape, lang, 8, [DAILY_PLAYER])
        t.add("start", "wait 3")
        t.tap("dailyButton")
        t.add("date %d %d %d" % DATE, "wait 2")
        t.shot("training")
        t.tap("calendarButton", wait=1.5)
        t.shot("calendar")
        return t

    @tour
    def one_card():
        t = Tour(sim, "level%d" % ONE_CARD_LEVEL, shape, lang, 25, [DAILY_PLAYER])
        t.add("start", "wait 3", "level %d" % ONE_CARD_LEVEL, "wait 1.5")
        t.shot("panel one card")
        t.tap("startButton", wait=3)
        for d in ("up", "right", "down", "left", "up"):
            t.add("swipe " + d, "wait 0.6")
        t.shot("play")
        t.add("wait 1.5")  # the praise slides away; a tap during it is not the pause button's
        t.tap("settingsButton", wait=2)
        t.shot("pause")
        return t

    @tour
    def two_cards():
        t = Tour(sim, "level%d" % TWO_CARD_LEVEL, shape, lang, 33, [DAILY_PLAYER])
        t.add("start", "wait 3", "level %d" % TWO_CARD_LEVEL, "wait 1.5")
        t.shot("panel two cards")
        return t

    @tour
    def campaign_won():
        key, seed, level = CAMPAIGN_WIN
        t = Tour(sim, "campaign-won", shape, lang, seed)
        t.add("start", "wait 2", "level %d" % level, "wait 1")
        replay(t, plays[key])
        t.add("wait 3")
        g = t.probe()["game"] or {}
        if not g.get("won"):
            raise Unreachable("campaign-won %s %s: the searched play did not win here" % (shape, lang))
        t.shot("campaign won")
        return t

    @tour
    def campaign_lost():
        t = Tour(sim, "campaign-lost", shape, lang, 31, [PLAYER_LEVEL])
        t.add("start", "wait 3", "level 9", "wait 1.5")
        t.tap("startButton", wait=3)
        lose(t)
        t.add("wait 4")
        t.shot("campaign lost")
        return t

    @tour
    def endless():
        t = Tour(sim, "endless", shape, lang, 41, [PLAYER_LEVEL])
        t.add("start", "wait 3", "endless 0", "wait 1.5")
        t.tap("startButton", wait=3)
        lose(t)
        t.add("wait 4")
        t.shot("endless end")
        return t

    @tour
    def daily_won():
        key, seed, slot = DAILY_WIN
        t = Tour(sim, "daily-won", shape, lang, seed, [DAILY_PLAYER])
        t.add("start", "wait 3")
        t.tap("dailyButton")
        t.add("date %d %d %d" % DATE, "wait 2", "daily %d" % slot, "wait 1")
        replay(t, plays[key])
        t.add("wait 3")
        g = t.probe()["game"] or {}
        if not g.get("won"):
            raise Unreachable("daily-won %s %s: the searched play did not win here" % (shape, lang))
        t.shot("daily won")
        return t

    @tour
    def daily_lost():
        t = Tour(sim, "daily-lost", shape, lang, 51, [DAILY_PLAYER])
        t.add("start", "wait 3")
        t.tap("dailyButton")
        t.add("date %d %d %d" % DATE, "wait 2", "daily 2", "wait 1.5")
        t.tap("startButton", wait=3)
        lose(t)
        t.add("wait 4")
        t.shot("daily lost")
        return t

    for key, seed, level in TUTORIALS:
        out.append(lambda key=key, seed=seed, level=level:
                   tutorial_tour(sim, shape, lang, key, seed, level, plays[key]))
    return out


def tutorial_tour(sim, shape, lang, key, seed, level, moves):
    """A tutorial level played through, one picture at each step it shows. A picture's wait
    moves what follows in time (a tap may reach a panel that was still sliding before), so the
    steps ahead are found again from each picture on, and each picture is named by the step its
    own dump shows."""
    t = Tour(sim, "tutorial%d" % level, shape, lang, seed)
    t.add("start", "wait 2", "level %d" % level, "wait 1")
    base = len(t.lines)
    replay(t, moves, start_button=False)
    played = t.lines[base:]
    t.lines = t.lines[:base]
    pos, last_step, named = 0, None, True
    for _ in range(len(played) + 1):
        # A dump where the script is now (the last picture's state), then one after every move.
        probe, marks = list(t.lines) + ["dump"], [pos]
        for i in range(pos, len(played)):
            probe.append(played[i])
            if played[i].startswith("wait"):
                probe.append("dump")
                marks.append(i + 1)
        dumps, _ = run_sim(sim, probe)
        steps = [(d["game"] or {}).get("tutorialStep") for d in dumps[len(t.shots):]]
        if not named:
            if steps[0] is not None and steps[0] >= 0:
                t.shots[-1] = "tutorial %d step %d" % (level, steps[0])
                last_step = steps[0]
            named = True
        found = next((m for m, step in zip(marks, steps) if step is not None and step >= 0 and step != last_step),
                     None)
        if found is None:
            break
        t.lines += played[pos:found]
        pos = found
        t.add("wait 1")  # the step's text in place
        t.shot("tutorial %d step %d" % (level, steps[marks.index(found)]))
        last_step = steps[marks.index(found)]
        named = False
    return t


# --- The check -------------------------------------------------------------------------------------

GLYPH_RE = re.compile(r"no glyph for (U\+[0-9A-F]+)")


def inter(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return w > EPS and h > EPS


def sticks_out(box, w, h):
    x, y, bw, bh = box
    return x < -EPS or y < -EPS or x + bw > w + EPS or y + bh > h + EPS


def parked(box, w, h):
    """Wholly beside the screen, where a notification waits to slide in. (Wholly above or below
    is not parked: that is a layout that missed the screen, such as a landscape window's START.)"""
    x, _, bw, _ = box
    return x + bw <= 0 or x >= w


def short(text):
    return text.replace("\n", " / ")[:40]


def faults_of(dump, size):
    """Faults one state shows: (kind, detail)."""
    w, h = size
    texts = [t for t in dump.get("texts", []) if not parked(t["box"], w, h)]
    found = []
    for i, a in enumerate(texts):
        for b in texts[i + 1:]:
            if inter(a["box"], b["box"]):
                found.append(("overlap", "'%s' and '%s'" % (short(a["text"]), short(b["text"]))))
        if sticks_out(a["box"], w, h):
            found.append(("off-screen text", "'%s'" % short(a["text"])))
    buttons = dump.get("buttons", {})
    for name, box in buttons.items():
        if sticks_out(box, w, h):
            found.append(("off-screen button", name))
    # A text is a button's caption (inside it) or clear of it; one across its edge is covered.
    for t in texts:
        for name, box in buttons.items():
            if inter(t["box"], box) and not inside(t["box"], box):
                found.append(("text over button", "'%s' and %s" % (short(t["text"]), name)))
    # A text stays on the shape it is drawn on (its tab, button, plate or tile), and clear of the
    # board's tiles: over one it hides the number, under one it is hidden.
    for t in texts:
        shape = t.get("shape")
        if shape and not inside(t["box"], shape, corner_tolerance(shape)):
            found.append(("text off its shape", "'%s'" % short(t["text"])))
        for tile in t.get("tiles", []):
            if inter(t["box"], tile["box"]):
                found.append(("text over tile" if tile["above"] else "text under tile", "'%s'" % short(t["text"])))
    return found


def corner_tolerance(shape):
    """Points a text may pass its shape's edge: what the shape's rounded corners round off."""
    return max(EPS, 0.03 * min(shape[2], shape[3]))


def inside(a, b, eps=EPS):
    return a[0] >= b[0] - eps and a[1] >= b[1] - eps and a[0] + a[2] <= b[0] + b[2] + eps and \
        a[1] + a[3] <= b[1] + b[3] + eps


def load_allow(path):
    """Known faults, one a line: STATE | SHAPE | KIND | DETAIL | reason. STATE and DETAIL may
    hold shell wildcards (tutorial 0 step *); SHAPE is one of the shapes, named."""
    allow = []
    if not path or not os.path.exists(path):
        return allow
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 5 or not all(parts) or parts[1] not in SHAPES:
                raise SystemExit("gallery: %s:%d: want STATE | SHAPE | KIND | DETAIL | reason, with SHAPE one of %s"
                                 % (path, n, ", ".join(SHAPES)))
            allow.append(parts[:4])
    return allow


def allowed(allow, state, shape, kind, detail):
    return any(fnmatch.fnmatchcase(state, s) and sh == shape and k == kind and fnmatch.fnmatchcase(detail, d)
               for s, sh, k, d in allow)


def check_tour(t):
    """Runs a tour's script; returns [(state, dump)] and the faults [(state, kind, detail)]."""
    dumps, log = run_sim(t.sim, t.lines)
    if len(dumps) != len(t.shots):
        raise Unreachable("%s %s %s: %d dumps for %d states" % (t.name, t.shape, t.lang, len(dumps), len(t.shots)))
    faults = []
    for state, d in zip(t.shots, dumps):
        for kind, detail in faults_of(d, t.size):
            faults.append((state, kind, detail))
        if d.get("missingAssets"):
            faults.append((state, "missing asset", str(d["missingAssets"])))
    for code in sorted(set(GLYPH_RE.findall(log))):
        faults.append((t.name, "missing glyph", code))
    return list(zip(t.shots, dumps)), faults


# --- Pictures --------------------------------------------------------------------------------------

RUNNING = set()  # the windows drawing now
STOPPING = []     # set once the run is stopped: no window starts after that


def stop_running(*_):
    STOPPING.append(True)
    for proc in list(RUNNING):
        proc.terminate()
    sys.exit(143)


def where(dump):
    """The screen a dump shows, and the tutorial's step on it."""
    step = (dump.get("game") or {}).get("tutorialStep", -1)
    return "%s/%s" % (dump.get("scene"), dump.get("page")) + (" step %d" % step if step is not None and step >= 0 else "")


def render_tour(numbrel, t, folder, display, expected=()):
    """Plays the tour's script in the window on an X display; one PNG per state."""
    if STOPPING:
        return []
    os.makedirs(folder, exist_ok=True)
    w, h = (int(v) for v in t.shape.split("x"))
    with tempfile.TemporaryDirectory() as data:
        script = os.path.join(data, "tour.sim")
        with open(script, "w") as f:
            # The window keeps the shape it is given; the script's size line would be the frame.
            f.write("\n".join(line for line in t.lines if not line.startswith("size ")) + "\n")
        prefix = os.path.join(folder, t.name)
        # One drawing thread a window: the runs side by side are the parallelism.
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="1")
        proc = subprocess.Popen([numbrel, "--size", "%dx%d" % (w, h), "--data-dir", os.path.join(data, "d"), "--mute",
                                 "--script", script, "--shot-at-dumps", prefix],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        RUNNING.add(proc)
        try:
            out, err = proc.communicate(timeout=1800)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
        finally:
            RUNNING.discard(proc)
    # The window runs on the wall clock: say so when it reached another screen (or another
    # tutorial step: a tap that came while the panel still slid) than the simulator.
    window = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
    for (state, want), got in zip(expected, window):
        if where(want) != where(got):
            sys.stderr.write("gallery: %s %s %s: the window showed %s where the simulator showed %s\n" %
                             (state, t.shape, t.lang, where(got), where(want)))
    pictures = []
    for i, state in enumerate(t.shots):
        p = "%s-%03d.png" % (prefix, i + 1)
        if os.path.exists(p):
            named = os.path.join(folder, state.replace(" ", "-") + ".png")
            os.replace(p, named)
            pictures.append((state, named))
    if proc.returncode != 0 or len(pictures) != len(t.shots):
        sys.stderr.write("gallery: %s %s %s: the window drew %d of %d states (status %d)\n%s\n" %
                         (t.name, t.shape, t.lang, len(pictures), len(t.shots), proc.returncode, err[-2000:]))
    return pictures


SHEET_ORDER = ["splash", "title", "levels", "levels-page-2", "endless", "options", "credits", "training",
               "calendar", "panel-one-card", "play", "pause", "panel-two-cards", "campaign-won", "campaign-lost",
               "endless-end", "daily-won", "daily-lost", "achievements", "achievements-classic",
               "leaderboards-empty", "leaderboards", "records"]


def state_order(name):
    """Sheet order of a picture's name: the screens as a player meets them, then the tutorial's
    steps by number."""
    m = re.match(r"tutorial-(\d+)-step-(\d+)$", name)
    if m:
        return (len(SHEET_ORDER), int(m.group(1)), int(m.group(2)))
    return (SHEET_ORDER.index(name) if name in SHEET_ORDER else len(SHEET_ORDER) + 1, 0, 0)


def contact_sheet(lang, pictures, path):
    """A grid of small pictures, one row a shape, captioned with state and shape."""
    from PIL import Image, ImageDraw, ImageFont
    cell_h, cap = 300, 28
    font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    font = ImageFont.truetype(font_path, 13) if os.path.exists(font_path) else ImageFont.load_default()
    rows = {}
    for shape, state, p in pictures:
        rows.setdefault(shape, []).append((state, p))
    cells = []
    for shape in SHAPES:
        row = []
        for state, p in rows.get(shape, []):
            im = Image.open(p).convert("RGB")
            scale = cell_h / im.height
            im = im.resize((max(1, round(im.width * scale)), cell_h), Image.LANCZOS)
            row.append((state, im))
        if row:
            cells.append((shape, row))
    cols = 12
    cell_w = max(im.width for _, row in cells for _, im in row) + 8
    lines = sum((len(row) + cols - 1) // cols for _, row in cells)
    sheet = Image.new("RGB", (cols * cell_w + 8, lines * (cell_h + cap) + 40), "white")
    draw = ImageDraw.Draw(sheet)
    draw.text((8, 8), "Numbrel gallery: %s" % lang, fill="black", font=ImageFont.truetype(font_path, 20)
              if os.path.exists(font_path) else font)
    y = 40
    for shape, row in cells:
        for i, (state, im) in enumerate(row):
            if i and i % cols == 0:
                y += cell_h + cap
            x = 8 + (i % cols) * cell_w
            sheet.paste(im, (x, y))
            draw.rectangle([x - 1, y - 1, x + im.width, y + cell_h], outline=(160, 160, 160))
            draw.text((x, y + cell_h + 2), state, fill="black", font=font)
            draw.text((x, y + cell_h + 14), shape, fill=(90, 90, 90), font=font)
        y += cell_h + cap
    sheet.save(path)


def start_display():
    """A virtual X server on a display number no other server holds (Xvfb picks it)."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "2100x2500x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write,))
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        proc.wait()
        raise SystemExit("gallery: Xvfb did not start (scripts/setup gallery installs it)")
    return proc, ":" + number


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", required=True)
    ap.add_argument("--numbrel")
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "gallery"))
    ap.add_argument("--shapes", nargs="+", default=SHAPES)
    ap.add_argument("--langs", nargs="+", default=LANGS)
    ap.add_argument("--allow", default=os.path.join(HERE, "allowed.txt"))
    ap.add_argument("--pictures", action="store_true")
    ap.add_argument("--tours", nargs="+", help="only these tours (menus, calendar, level13, tutorial0, ...)")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    if args.pictures and not args.numbrel:
        ap.error("--pictures needs --numbrel")

    plays = load_plays()
    allow = load_allow(args.allow)
    combos = [(s, l) for l in args.langs for s in args.shapes]

    unreachable = []
    builders = [b for c in combos for b in tours(args.sim, c[0], c[1], plays)]

    def build_and_check(builder):
        t = _safe(builder, unreachable)
        if t and args.tours and t.name not in args.tours:
            return None, None
        return (t, _safe(lambda: check_tour(t), unreachable)) if t else (None, None)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = [r for r in pool.map(build_and_check, builders) if r[0] is not None]

    new, known = [], []
    states = 0
    for t, res in results:
        if res is None:
            continue
        shots, faults = res
        states += len(shots)
        for state, kind, detail in faults:
            row = (state, t.shape, t.lang, kind, detail)
            (known if allowed(allow, state, t.shape, kind, detail) else new).append(row)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "faults.txt"), "w") as f:
        for row in sorted(new):
            f.write("FAULT   %s\n" % " | ".join(row))
        for row in sorted(known):
            f.write("allowed %s\n" % " | ".join(row))
    for row in sorted(new):
        print("gallery: FAULT %s" % " | ".join(row))
    for e in unreachable:
        print("gallery: UNREACHABLE %s" % e)
    print("gallery: %d states in %d shapes and %d languages checked: %d faults, %d allowed (list in %s)" %
          (states, len(args.shapes), len(args.langs), len(new), len(known), os.path.join(args.out, "faults.txt")))

    if args.pictures:
        # Stopped from outside, the X servers go too.
        signal.signal(signal.SIGTERM, stop_running)
        displays = [start_display() for _ in range(args.jobs)]
        try:

            def draw(item):
                i, (t, shots) = item
                folder = os.path.join(args.out, t.lang, t.shape)
                return t, render_tour(args.numbrel, t, folder, displays[i % len(displays)][1], shots)

            good = [(t, res[0]) for t, res in results if res is not None]
            with ThreadPoolExecutor(max_workers=len(displays)) as pool:
                list(pool.map(draw, list(enumerate(good))))
            # The sheets take every picture there is, this run's and earlier ones' (--tours).
            for lang in args.langs:
                pictures = []
                for shape in SHAPES:
                    folder = os.path.join(args.out, lang, shape)
                    names = [n[:-4] for n in os.listdir(folder) if n.endswith(".png")] if os.path.isdir(folder) else []
                    for name in sorted(names, key=state_order):
                        pictures.append((shape, name.replace("-", " "), os.path.join(folder, name + ".png")))
                if pictures:
                    sheet = os.path.join(args.out, "sheet-%s.png" % lang)
                    contact_sheet(lang, pictures, sheet)
                    print("gallery: %s" % sheet)
        finally:
            for proc, _ in displays:
                proc.terminate()
                proc.wait()
    if unreachable:
        return 2
    return 1 if new else 0


def _safe(fn, unreachable):
    try:
        return fn()
    except Unreachable as e:
        unreachable.append(str(e))
        return None


if __name__ == "__main__":
    sys.exit(main())
