#!/usr/bin/env python3
"""Replays and resumes every golden script (a long run; not part of ctest).

    tests/resume/corpus.py [SIM] [--jobs N]

For each script of tests/golden/scripts: plays it with `save-record`, replays the record in a
fresh process and compares the final dumps; then, at three of its swipes, sends the game to the
background and either brings it back or kills it and starts again on the same data folder
(released with Back), and compares the final dumps of the two. The clock, the sound and host
logs and the games-services calls are each process's own and are left out of the comparison; a
resumed game's notifications are those shown since its scene was rebuilt from its saved state.
Prints one line per case that differs and a summary; exits 1 when any differs.
"""
import json, os, shutil, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = os.path.join(ROOT, "tests", "golden", "scripts")
KEYS = ["scene", "page", "game", "app", "settings", "buttons", "missingAssets"]


def last_dump(text):
    lines = [l for l in text.splitlines() if l.startswith("{")]
    return {k: v for k, v in json.loads(lines[-1]).items() if k in KEYS} if lines else None


def run(sim, folder, name, script=None, args=()):
    cmd = [sim, *args]
    if script is not None:
        path = os.path.join(folder, name + ".sim")
        with open(path, "w") as f:
            f.write("\n".join(script) + "\n")
        cmd.append(path)
    return subprocess.run(cmd, capture_output=True, text=True)


def replay_case(sim, path, work):
    folder = tempfile.mkdtemp(dir=work)
    record = os.path.join(folder, "game.record")
    lines = open(path).read().splitlines() + ["save-record " + record]
    played = run(sim, folder, "played", lines)
    if played.returncode != 0:
        return "skip"  # no game was started
    replayed = run(sim, folder, "replayed", args=("--replay", record))
    return "same" if last_dump(played.stdout) == last_dump(replayed.stdout) else "differs"


def resume_case(sim, path, which, work):
    lines = [l for l in open(path).read().splitlines() if l.strip() and not l.startswith("#")]
    if "start" not in lines:
        return "skip"
    setup = [l for l in lines[: lines.index("start")] if l.split()[0] in ("size", "lang", "host-missing")]
    swipes = [i for i, l in enumerate(lines) if l.startswith("swipe")]
    if not swipes:
        return "skip"
    k = swipes[len(swipes) * (which + 1) // 4]
    before, after = lines[: k + 1] + ["wait 0.05"], lines[k + 1 :] + ["dump"]
    folder = tempfile.mkdtemp(dir=work)
    kept, killed = os.path.join(folder, "kept"), os.path.join(folder, "killed")
    a = run(sim, folder, "a", ["data-dir " + kept] + before + ["background", "foreground"] + after)
    run(sim, folder, "b1", ["data-dir " + killed] + before + ["background", "kill"])
    if not os.path.exists(os.path.join(killed, "game.resume")):
        return "skip"  # nothing to resume there (a tutorial level, an ended game, the menus)
    b = run(sim, folder, "b2", ["data-dir " + killed] + setup + ["start", "wait 3", "back"] + after)
    return "same" if same_game(last_dump(a.stdout), last_dump(b.stdout)) else "differs"


def same_game(kept, resumed):
    """The resumed scene is rebuilt from the saved state: it has shown only the notifications
    since then, which must be the last ones the kept game showed; the rest must be equal."""
    if kept is None or resumed is None:
        return kept == resumed
    shown = kept.get("game", {}).pop("notifications", []) if isinstance(kept.get("game"), dict) else []
    since = resumed.get("game", {}).pop("notifications", []) if isinstance(resumed.get("game"), dict) else []
    return kept == resumed and since == shown[len(shown) - len(since):]


def main():
    args = sys.argv[1:]
    jobs = 4
    if "--jobs" in args:
        jobs = int(args[args.index("--jobs") + 1])
        del args[args.index("--jobs") : args.index("--jobs") + 2]
    sim = args[0] if args else os.path.join(ROOT, "build", "dev", "apps", "sim", "numbrel-sim")
    scripts = sorted(os.path.join(SCRIPTS, n) for n in os.listdir(SCRIPTS) if n.endswith(".sim"))
    work = tempfile.mkdtemp(prefix="numbrel-corpus-")
    cases = [("replay", s, None) for s in scripts] + [("resume", s, w) for s in scripts for w in range(3)]
    counts = {}
    failed = False

    def one(case):
        kind, script, which = case
        if kind == "replay":
            return case, replay_case(sim, script, work)
        return case, resume_case(sim, script, which, work)

    try:
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            for (kind, script, which), outcome in pool.map(one, cases):
                counts[(kind, outcome)] = counts.get((kind, outcome), 0) + 1
                if outcome == "differs":
                    failed = True
                    print(kind, os.path.basename(script), "" if which is None else "at swipe quarter %d" % (which + 1))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for (kind, outcome), n in sorted(counts.items()):
        print("%s %s: %d" % (kind, outcome, n))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
