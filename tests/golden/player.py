"""A greedy player that plays a game through numbrel-sim, one move at a time.

The simulator reads a whole script before it runs, so the player replays the script so far
with a dump at its end before every decision. That is slow (quadratic in the moves) but it
only runs when the winning plays are searched again; the moves it finds are kept in
plays.txt and the generator writes them out without a simulator.
"""

import json
import subprocess

DIRECTIONS = ["up", "right", "down", "left"]
SWIPE_STEPS = {4: "up", 8: "right", 13: "left", 24: "down"}

PERFECTION = {2, 10, 15}
REBOUND = {3, 12, 14, 15, 16, 17}


class Rng:
    """xorshift32: the same numbers on every Python."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def choice(self, items):
        return items[self.below(len(items))]


def run_sim(sim, lines):
    out = subprocess.run([sim, "-"], input="\n".join(lines) + "\n", capture_output=True, text=True, check=False)
    if out.returncode != 0:
        raise RuntimeError("numbrel-sim failed: " + out.stderr[-400:])
    return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def row_stats(row):
    count = sum(1 for t in row if t["n"] != 0 or t["stuck"] or t["mimic"] or t["star"])
    total = sum(t["n"] for t in row if not (t["stuck"] or t["mimic"] or t["star"]))
    last = None
    if count:
        t = row[count - 1]
        last = "stuck" if t["stuck"] else (None if t["mimic"] else t["n"])
    return count, total, last


def tile_value(tile, last):
    """What a queued tile adds to a row: a number, or None for a slot taker that adds 0."""
    if tile["star"] or tile["stuck"]:
        return None
    if tile["mimic"]:
        return None if last in (None, "stuck") else last
    return tile["n"]


def place(count, total, tile, last, perfection):
    """The row after the tile goes in, and what the move earned."""
    if tile["star"]:
        return (0, 0), 60 + 5 * count
    value = tile_value(tile, last)
    c, s = count + 1, total + (value or 0)
    if value is not None and s == 11:
        if perfection:
            return (0, 0), 1000 if c == 7 else -30
        return (0, 0), 100
    if c >= 7:
        return (c, s), -1000
    return (c, s), 0


def worth(count, total):
    free = 7 - count
    gap = 11 - total
    if not -3 * free <= gap <= 5 * free:
        return -300
    return -abs(gap) * 2 - count * 3


def choose(game, last_direction, rng):
    """The row that best takes the centre tile, looking one tile further down the queue."""
    goal = game["goalType"]
    perfection = goal in PERFECTION
    rebound = goal in REBOUND
    centre_tile, next_tile = game["queue"][0], game["queue"][1]
    rows = {}
    for d in range(4):
        if game["locked"][DIRECTIONS[d]]:
            continue
        rows[d] = row_stats(game["rows"][DIRECTIONS[d]])
    open_rows = [d for d in rows if rows[d][0] < 7]
    best, best_score = None, None
    for d in open_rows:
        if rebound and d == last_direction and len(rows) != 1:
            continue
        count, total, last = rows[d]
        after, reward = place(count, total, centre_tile, last, perfection)
        second = None
        for e in open_rows:
            if rebound and e == d and len(rows) != 1:
                continue
            c2, s2 = after if e == d else rows[e][:2]
            last2 = None if e == d else rows[e][2]
            if e == d and centre_tile["n"] and not centre_tile["stuck"] and not centre_tile["mimic"]:
                last2 = centre_tile["n"]
            if c2 >= 7:
                continue
            after2, reward2 = place(c2, s2, next_tile, last2, perfection)
            value2 = reward2 + worth(*after2) - (worth(c2, s2) if e != d else 0)
            if second is None or value2 > second:
                second = value2
        score = reward + worth(*after) - worth(count, total) + 0.5 * (second or -200)
        score += rng.below(4) * 0.25  # breaks ties differently per attempt
        if best_score is None or score > best_score:
            best, best_score = d, score
    if best is None:
        best = open_rows[0] if open_rows else 0
    return best


def play(sim, prefix, seed, move_wait=0.5, max_steps=400, wrong_tutorial_moves=True, stop_when=None,
         tap_at=(540, 960)):
    """Plays from the script prefix (which has started a game) until the game ends.

    Returns the lines added after the prefix and the final state."""
    rng = Rng(seed)
    moves = []
    last_direction = -1
    wronged = set()
    state = None
    for _ in range(max_steps):
        dumps = run_sim(sim, prefix + moves + ["dump"])
        state = dumps[-1]
        game = state["game"]
        if state["scene"] != "game" or game is None or game["ended"]:
            break
        if stop_when and stop_when(state):
            break
        buttons = state["buttons"]
        step = game["tutorialStep"]
        if "startButton" in buttons:
            x, y = centre(buttons["startButton"])
            moves += ["tap %s %s" % (fmt(x), fmt(y)), "wait 1"]
        elif step in SWIPE_STEPS and game["inputEnabled"]:
            want = SWIPE_STEPS[step]
            if wrong_tutorial_moves and step not in wronged:
                wronged.add(step)
                wrong = [d for d in DIRECTIONS if d != want][rng.below(3)]
                moves += ["swipe " + wrong, "wait 0.5"]
            moves += ["swipe " + want, "wait 1.5"]
        elif step >= 0 and game["inputEnabled"]:
            moves += ["tap %d %d" % tap_at, "wait 0.8"]
        elif not game["inputEnabled"]:
            moves += ["wait 0.2"]
        else:
            d = choose(game, last_direction, rng)
            last_direction = d
            moves += ["swipe " + DIRECTIONS[d], "wait %s" % fmt(move_wait)]
    return moves, state
