#!/usr/bin/env python3
"""Prints what the recorded corpus covers, read from its dumps: goal types won and lost, and the
scripts that catch a pause or backgrounding during a clear and a timer running out.

    coverage.py        reads recorded.tar.xz
"""

import json
import os
import re
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))


def outputs():
    with tarfile.open(os.path.join(HERE, "recorded.tar.xz"), "r:xz") as tar:
        for m in sorted(tar.getmembers(), key=lambda m: m.name):
            yield m.name[:-4], [json.loads(l) for l in tar.extractfile(m).read().decode().splitlines() if l]


def main():
    won, lost = {}, {}
    interrupted_clears, timer_ends = set(), set()
    for name, dumps in outputs():
        games = [d["game"] for d in dumps if d["game"]]
        # A game's end is the first dump of it that shows it ended (a script may play on).
        for g in games:
            if g["ended"] and not g["endless"]:
                (won if g["won"] else lost).setdefault(g["goalType"], set()).add(name)
                break
        script = open(os.path.join(HERE, "scripts", name + ".sim")).read().splitlines()
        dump_lines = [i for i, l in enumerate(script) if l.strip() == "dump"]
        for k, d in enumerate(dumps[:-1]):
            g = d["game"]
            if not g or g["ended"] or g["inputEnabled"] or k >= len(dump_lines):
                continue
            after = script[dump_lines[k] + 1] if dump_lines[k] + 1 < len(script) else ""
            if after.startswith("tap") or after == "background":
                interrupted_clears.add(name)
        if re.search(r"panic-expires|fuse-|selector-held", name) and games and games[-1]["ended"] and not games[-1]["won"]:
            timer_ends.add(name)
    print("goal type  won  lost")
    for t in range(21):
        print("%9d  %3d  %4d" % (t, len(won.get(t, ())), len(lost.get(t, ()))))
    print("pause or background while a move or clear runs: %d scripts" % len(interrupted_clears))
    print("timer scripts ending lost: %d" % len(timer_ends))


if __name__ == "__main__":
    main()
