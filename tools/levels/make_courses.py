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
run python3 tools/levels/make_courses.py, then ctest -L levels to drive every level again.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from archetypes import ARCHETYPES, GOALS, PASSAGES, SHORT, TEACH, Difficulty, plain_bay  # noqa: E402
from course_geometry import Course, Frame, corner, street, wall  # noqa: E402
from layouts import layout_signature  # noqa: E402

SEED = 20261225
LEVEL_COUNT = 200
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', '..', 'content', 'levels', 'courses.json')
TIMES = os.path.join(HERE, 'autopilot_times.json')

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
    passages = rng.sample(PASSAGES, k - 1)
    goal = GOALS[(n * 5 + rng.randint(0, 6)) % len(GOALS)]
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
    c, d = build(n, names, variant, rng)
    text = objective(names, n in PLAN) or objective(names, False)
    if len(text) > 140:  # two lines of the HUD's objective line
        raise SystemExit(f"level {n}: objective too long for the HUD: {text}")
    start = c.start["at"]
    seconds = measured.get(str(n))
    base = seconds if seconds else estimate(c, start)
    limit = int(math.ceil(base / share(n) + (2 if seconds else 0)))
    level = {
        "timeLimit": limit, "objective": text, "start": c.start, "goal": c.goal,
        "archetypes": names,
        "difficulty": {"spareWidth": round(c.spare, 3), "narrowest": round(c.narrowest, 2),
                       "directionChanges": c.direction_changes,
                       "movingObstacles": len(c.moving),
                       "movingSpeed": round(max(c.moving, default=0), 2),
                       "trafficDensity": round(c.traffic, 2)},
        "pieces": c.pieces, "route": c.route,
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
    levels, seen = [], {}
    for n in range(1, LEVEL_COUNT + 1):
        for attempt in range(20):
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


if __name__ == "__main__":
    levels = all_levels()
    with open(OUT, "w") as f:
        f.write(compact({"levels": levels}) + "\n")
    print(len(levels), "levels written to", os.path.normpath(OUT))
