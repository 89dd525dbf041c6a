#!/usr/bin/env python3
"""Writes content/levels/courses.json, the level table of the gameplay scene.

Every level is made by the archetypes in archetypes.py, from one seed, so the same seed always
writes the same file. Levels 1 to 20 each teach one idea on its own, with a generous limit;
from level 21 on a course chains two to four archetypes, every tenth level is a longer
showcase. The spare width at the goal shrinks from 1.0 m a side on level 1 to 0.35 m on level
150 and stays there; the time limits follow the autopilot's measured times (autopilot_times.json
next to this file, written by the levels test) so that its share of the limit rises across the
game. No two levels have the same layout when mirrored, turned or moved.

Change a course: edit PLAN (the first twenty levels), chain() (the rest) or an archetype, then
measure the autopilot on it and write the table with limits from its times:

    python3 tools/levels/make_courses.py --measure
    CURBSIDE_AUTOPILOT_TIMES=/tmp/times.txt ctest --preset release -L levels
    python3 tools/levels/record_times.py /tmp/times.txt
    python3 tools/levels/make_courses.py
"""
import json
import math
import os
import random
import sys
import textwrap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from archetypes import ARCHETYPES, GOALS, PASSAGES, SHORT, TEACH, Difficulty, plain_bay  # noqa: E402
from course_geometry import Course, Frame, corner, street, wall  # noqa: E402
from checks import check  # noqa: E402
from layouts import layout_signature  # noqa: E402

SEED = 20261225
LEVEL_COUNT = 200
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', '..', 'content', 'levels', 'courses.json')
UNSOLVED = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'unsolved.json')
TIMES = os.path.join(HERE, 'autopilot_times.json')
# --measure: generous limits, for a levels run that records the autopilot's own times.
MEASURING = "--measure" in sys.argv

# The first twenty levels: one idea each (a passage ends in an open painted bay); 10 and 20
# show off the ideas so far. (archetypes, the archetype's own variant)
PLAN = {
    1: (["forward_bay"], {"ahead": 36.5}), 2: (["slalom"], None),
    3: (["timed_spot"], {"ahead": 39.5}),
    4: (["barrier_gates"], None), 5: (["garage"], None), 6: (["hazard_corridor"], None),
    7: (["angled_bay"], 60), 8: (["reverse_bay"], None), 9: (["crossing_traffic"], "crossroads"),
    10: (["slalom", "barrier_gates", "forward_bay"], None), 11: (["parallel"], None),
    12: (["moving_obstacles"], ["turn"]), 13: (["three_point"], None), 14: (["angled_bay"], 45),
    15: (["crossing_traffic"], "roundabout"), 16: (["moving_obstacles"], ["slide", "walker"]),
    17: (["reverse_bay"], None), 18: (["parallel"], None), 19: (["three_point"], None),
    20: (["hazard_corridor", "crossing_traffic", "reverse_bay"], None),
}


# Levels that teach an idea again in another form say so.
TEACH_AGAIN = {
    14: "More slanted bays this time, at 45 degrees: turn in along their lines and park in the empty one.",
    15: "A roundabout: keep the island on your left, let the car going round pass, then cross and park.",
    16: "A block slides across the road and people cross it: pass when it is clear, then park.",
    17: "Back into the bay again, with less room either side: finish facing the aisle.",
    18: "A shorter kerbside space: stop beside the car in front, then reverse in.",
    19: "A narrower dead end: turn round in three moves and park in the lay-by facing back.",
}


def progress(n):
    return (n - 1) / (LEVEL_COUNT - 1)


def spare_width(n):
    return round(1.0 - 0.65 * min(1.0, (n - 1) / 149), 3)


def street_width(n, rng):
    return round(10.0 - 3.4 * min(1.0, (n - 1) / 149) + rng.uniform(-0.3, 0.3), 2)


def share(n):
    """The autopilot's share of the limit: 0.4 on level 1, 0.8 on level 200."""
    return 0.4 + 0.4 * progress(n)


def chain(n, rng):
    """The archetypes of a level past the first twenty: passages, then a goal."""
    k = 2 if n <= 60 else 3 if n <= 130 else 4
    if n % 10 == 0:  # a showcase: one idea more where there is room for it
        k = min(4, k + 1)
    passages = rng.sample(PASSAGES, k - 1)
    # Kerbside spaces end at level 99: the planner cannot yet back into spaces shorter than that.
    goals = GOALS if n < 100 else [g for g in GOALS if g != "parallel"]
    goal = goals[(n * 5 + rng.randint(0, 6)) % len(goals)]
    return passages + [goal]


def objective(names, teach):
    if teach:
        return TEACH[names[-1]] if len(names) == 1 else None
    parts = [SHORT[a] for a in names]
    text = ", ".join(parts[:-1]) + (", then " if len(parts) > 1 else "") + parts[-1]
    if names[-1] in PASSAGES:
        text += ", then park in the bay"
    return text[0].upper() + text[1:] + "."


def route_length(start, route):
    pts = [start] + [p if isinstance(p, list) else p["at"] for p in route]
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))


def estimate(c, start):
    length = route_length(start, c.route) + 8
    hurdles = sum(p["kind"] == "hurdle" for p in c.pieces)
    spot = c.goal["kind"] == "spot"
    return length / 4.0 + 5 * c.direction_changes + 2 * hurdles + (9 if spot else 6)


def make_level(n, rng, measured):
    names, variant = PLAN.get(n) or (chain(n, rng), None)
    for name in names:
        if name not in ARCHETYPES:
            raise SystemExit(f"level {n}: unknown archetype \"{name}\" (known: {', '.join(ARCHETYPES)})")
    c, d = build(n, names, variant, rng)
    text = TEACH_AGAIN.get(n) or objective(names, n in PLAN) or objective(names, False)
    if len(text) > 140:  # three lines of the HUD's objective line
        raise SystemExit(f"level {n}: objective too long for the HUD: {text}")
    # Texts are drawn as they are, so the generator breaks the lines: the objective panel and
    # the HUD's line both fit three of these.
    text = textwrap.fill(text, 56)
    start = c.start["at"]
    seconds = measured.get(str(n))
    base = seconds if seconds else estimate(c, start)
    limit = int(math.ceil(base / share(n) + (2 if seconds else 0)))
    if MEASURING:  # room for the autopilot to show what it takes
        limit = int(math.ceil(3 * estimate(c, start) + 60))
    level = {
        "timeLimit": limit, "objective": text, "start": c.start, "goal": c.goal,
        "archetypes": names,
        "difficulty": {"spareWidth": round(c.spare, 3), "narrowest": round(c.narrowest, 2),
                       "directionChanges": c.direction_changes,
                       "movingObstacles": len(c.moving),
                       "movingSpeed": round(max(c.moving, default=0), 2),
                       "trafficDensity": round(c.traffic, 2)},
        "pieces": c.pieces,
    }
    return level


def build(n, names, variant, rng):
    c = Course()
    t = progress(n)
    d = Difficulty(rng, t, spare_width(n), street_width(n, rng), showcase=n % 10 == 0)
    if n in PLAN:  # the teaching levels start at the origin, heading up the z axis
        f = Frame(0, -2.5, 0)
    else:
        f = Frame(round(rng.uniform(-120, 120), 1), round(rng.uniform(-120, 120), 1),
                  rng.choice((0, 90, 180, -90)))
    start = f.at(0, 2.5)
    c.start = {"at": [round(start[0], 3), round(start[1], 3)]}
    if f.heading:
        c.start["heading"] = f.heading
    wall(c, f, 0, -1.2, d.width + 2 * 2.8, 0.5)
    # Town traffic going by behind the start, both ways.
    c.add("traffic", f.moved(-30, -7, 90), 0, 0, size=[1.8, 1.5, 60])
    c.add("traffic", f.moved(30, -11, -90), 0, 0, size=[1.8, 1.5, 60])
    street(c, f, d.width, 8)
    f = f.moved(0, 8)
    turn = rng.choice((-1, 1))
    for i, name in enumerate(names):
        if i > 0 and d.width >= 7 and rng.random() < 0.5:
            c.go(f, 0, max(0.0, d.width / 2 - 5))
            f2 = corner(c, f, d.width, turn)
            c.go(f2, 0, 5 - d.width / 2)
            f = f2
            turn = -turn
        d.variant = variant if len(names) == 1 else None
        if name in PASSAGES:
            f = ARCHETYPES[name](c, f, d)
        else:
            ARCHETYPES[name](c, f, d)
    if names[-1] in PASSAGES:
        plain_bay(c, f, d)
    return c, d


def all_levels(seed=SEED):
    measured = {}
    if os.path.exists(TIMES):
        with open(TIMES) as f:
            measured = json.load(f)
    # Levels whose first layouts the autopilot could not finish start further along their tries.
    skipped = {}
    if os.path.exists(UNSOLVED):
        with open(UNSOLVED) as f:
            skipped = json.load(f)
    levels, seen = [], {}
    for n in range(1, LEVEL_COUNT + 1):
        first = int(skipped.get(str(n), 0))
        for attempt in range(first, first + 20):
            rng = random.Random(f"{seed}:{n}:{attempt}")
            level = make_level(n, rng, measured)
            sig = layout_signature(level)
            if sig not in seen:
                break
        else:
            raise SystemExit(f"level {n}: no layout of its own after 20 tries")
        seen[sig] = n
        levels.append(level)
    return levels


def compact(obj, indent=0):
    # One course piece or small array per line keeps the table readable and diffable.
    pad = '  ' * indent
    if isinstance(obj, dict):
        if all(not isinstance(v, (dict, list)) or (isinstance(v, list) and all(not isinstance(e, (dict, list)) for e in v)) for v in obj.values()):
            return json.dumps(obj)
        items = [f'{pad}  {json.dumps(k)}: {compact(v, indent + 1)}' for k, v in obj.items()]
        return '{\n' + ',\n'.join(items) + '\n' + pad + '}'
    if isinstance(obj, list):
        if all(not isinstance(e, (dict, list)) for e in obj) or all(isinstance(e, list) and all(not isinstance(x, (dict, list)) for x in e) for e in obj):
            return json.dumps(obj)
        items = [f'{pad}  {compact(e, indent + 1)}' for e in obj]
        return '[\n' + ',\n'.join(items) + '\n' + pad + ']'
    return json.dumps(obj)


def table_text():
    levels = all_levels()
    check(levels, ARCHETYPES)
    return compact({"levels": levels}) + "\n"


if __name__ == "__main__":
    out = sys.argv[sys.argv.index("--out") + 1] if "--out" in sys.argv else OUT
    text = table_text()
    with open(out, "w") as f:
        f.write(text)
    print(LEVEL_COUNT, "levels written to", os.path.normpath(out))
