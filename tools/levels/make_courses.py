#!/usr/bin/env python3
"""Writes content/levels/courses.json, the level table of the gameplay scene.

The first ten levels are designed by hand below. Levels 11 to 200 are those ten courses again,
mirrored and turned about the start, with more tokens on the way and tighter time limits as the
game goes on. Every level must stay solvable: `ctest -L levels` drives each one by autopilot.

Run it from anywhere after changing a course: python3 tools/levels/make_courses.py
"""
import json
import math
import os

LEVEL_COUNT = 200
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content', 'levels',
                   'courses.json')

def wall_x(x, z0, z1, h=0.9):  # a wall along z at x
    return {"kind": "wall", "at": [x, (z0 + z1) / 2], "size": [0.5, h, abs(z1 - z0)]}
def wall_z(z, x0, x1, h=0.9):  # a wall along x at z
    return {"kind": "wall", "at": [(x0 + x1) / 2, z], "size": [abs(x1 - x0), h, 0.5]}
def piece(kind, x, z, heading=0, size=None):
    p = {"kind": kind, "at": [x, z]}
    if heading: p["heading"] = heading
    if size: p["size"] = size
    return p
def road(x0, x1, z0, z1):
    return {"kind": "road", "at": [(x0 + x1) / 2, (z0 + z1) / 2], "size": [abs(x1 - x0), 0.02, abs(z1 - z0)]}
def lane(x, z, heading, length):
    # Cars come and go here, beside the course.
    return {"kind": "traffic", "at": [x, z], "heading": heading, "size": [1.8, 1.5, length]}
def box_corridor(x0, x1, z0, z1):
    return [road(x0, x1, z0, z1), wall_x(x0 - 0.25, z0, z1), wall_x(x1 + 0.25, z0, z1),
            wall_z(z0 - 0.25, x0 - 0.5, x1 + 0.5), wall_z(z1 + 0.25, x0 - 0.5, x1 + 0.5)]
def level(time, objective, start, goal, pieces, route):
    # "{left}" and "{right}" in an objective follow a mirrored course.
    return {"timeLimit": time, "objective": objective,
            "start": {"at": start[:2], "heading": start[2] if len(start) > 2 else 0},
            "goal": {"kind": goal[0], "at": [goal[1], goal[2]], "heading": goal[3] if len(goal) > 3 else 0},
            "pieces": pieces, "route": route}

L = []
# 1: straight street, bay between two parked cars.
L.append(level(45, "Drive up the street and park in the yellow bay.", (0, 0),
    ("park", 0, 42), box_corridor(-5, 5, -5, 50) + [
        piece("parked", -2.7, 42), piece("parked", 2.7, 42), piece("cone", -3.5, 20), piece("cone", 3.5, 28)] + [lane(-9, -5, 0, 60), lane(9, 55, 180, 60)],
    [[0, 30]]))
# 2: a right turn.
L.append(level(55, "Turn {right} at the corner and park in the bay.", (0, 0),
    ("park", 36, 30, 90), [
        wall_x(-4.25, -5, 34.5), wall_z(34.25, -4.5, 44.5), wall_z(25.75, 4, 44.5), wall_x(4.25, -5, 26),
        wall_x(44.25, 26, 34.5), wall_z(-5.25, -4.5, 4.5), road(-4, 4, -5, 34), road(4, 44, 26, 34),
        piece("cone", 2.5, 12), piece("cone", -2.5, 18), piece("parked", 36, 32.6 + 0.1, 90)] + [lane(-9, -5, 0, 50), lane(-10, 39, 90, 60)],
    [[0, 22], [6, 30], [24, 30]]))
# 3: pickups, then the timed spot.
L.append(level(50, "Collect the tokens, then drive into the bay and hold still while the bar fills.",
    (0, 0), ("spot", 0, 45), box_corridor(-5, 5, -5, 54) + [
        piece("pickup", 0, 12), piece("pickup", 0, 20), piece("pickup", 0, 28),
        piece("parked", -3.2, 45), piece("parked", 3.2, 45)] + [lane(-9, -5, 0, 65), lane(9, 60, 180, 65)],
    [[0, 35]]))
# 4: cone slalom past a hazard patch.
L.append(level(70, "Weave through the cones. Keep off the red patches: they wreck the car.", (0, 0),
    ("park", 0, 70), box_corridor(-6, 6, -5, 80) + [
        piece("cone", -2.2, 15), piece("cone", 2.2, 25), piece("cone", -2.2, 35), piece("cone", 2.2, 45),
        piece("hazard", 4.2, 30, size=[3, 0.05, 8]), piece("hazard", -4.2, 50, size=[3, 0.05, 8])] + [lane(-10, -5, 0, 90), lane(10, 85, 180, 90)],
    [[1.4, 15], [-1.2, 25], [1.2, 35], [-1.2, 45], [0, 57]]))
# 5: a boom barrier, then a kerbside bay.
L.append(level(70, "Nudge the barrier to lift it, then park at the kerb.", (0, 0),
    ("park", 2.2, 50), box_corridor(-5, 5, -5, 70) + [
        piece("hurdle", 0, 25, size=[9.4, 1.1, 0.15]),
        piece("parked", 2.2, 32), piece("parked", 2.2, 60), piece("cone", -3.5, 40)] + [lane(9, 75, 180, 80)],
    [[-1, 18], [-1, 32], [2.2, 42]]))
# 6: a left turn between hazards, then the timed spot.
L.append(level(70, "Turn {left} without touching the red patches and hold still in the bay.", (0, 0),
    ("spot", -35, 36, -90), [
        wall_x(4.25, -5, 40.5), wall_z(40.25, -45.5, 4.5), wall_z(31.75, -45.5, -4), wall_x(-4.25, -5, 32),
        wall_x(-45.25, 31.5, 40.5), wall_z(-5.25, -4.5, 4.5), road(-4, 4, -5, 40), road(-45, -4, 32, 40),
        piece("hazard", 0, 18, size=[3, 0.05, 4]),
        piece("hazard", 2.5, 38, size=[3, 0.05, 3]), piece("hazard", -18, 33.5, size=[6, 0.05, 2.5]),
        piece("cone", -2.5, 8), piece("cone", -2.5, 26)] + [lane(9, -5, 0, 50), lane(-50, 45, 90, 60)],
    [[2.5, 10], [2.5, 24], [0, 30], [-6, 36], [-22, 37]]))
# 7: a chicane of parked cars.
L.append(level(75, "Find a way round the parked cars and park in the bay.", (6, 0),
    ("park", 0, 72), box_corridor(-12, 12, -5, 80) + [
        piece("parked", -9.8, 25, 90), piece("parked", -5.2, 25, 90), piece("parked", -0.6, 25, 90),
        piece("parked", 0.6, 45, 90), piece("parked", 5.2, 45, 90), piece("parked", 9.8, 45, 90),
        piece("cone", 8, 10), piece("pickup", -6, 35)] + [lane(16, -5, 0, 90)],
    [[6, 18], [6, 29], [-6, 40], [-6, 51], [0, 60]]))
# 8: a gap in a row of parked cars.
L.append(level(60, "Pull into the gap between the parked cars.", (0, 0),
    ("park", 3.8, 33), box_corridor(-6, 6, -5, 60) + [
        piece("parked", 3.8, 14), piece("parked", 3.8, 20), piece("parked", 3.8, 46), piece("parked", 3.8, 52),
        piece("cone", -4, 30)] + [lane(-10, -5, 0, 70)],
    [[0, 14], [0, 22], [2.5, 27]]))
# 9: two barriers, tokens and a stop line at the bay.
L.append(level(80, "Lift both barriers, collect the tokens and stop on the white line.", (0, 0),
    ("park", 0, 75), box_corridor(-5, 5, -5, 85) + [
        piece("hurdle", 0, 20, size=[9.4, 1.1, 0.15]), piece("hurdle", 0, 45, size=[9.4, 1.1, 0.15]),
        piece("pickup", 0, 30), piece("pickup", 0, 35), piece("pickup", 0, 55),
        piece("finish", 0, 77, size=[2.8, 0.02, 0.4]), piece("parked", -3, 75), piece("parked", 3, 75)] + [lane(-9, -5, 0, 95), lane(9, 90, 180, 95)],
    [[0, 62]]))
# 10: the long way round.
L.append(level(100, "The long way round: mind the patches and the barrier, then hold still in the bay.",
    (0, 0), ("spot", 34, 80), [
        wall_x(-4.25, -5, 44.5), wall_x(4.25, -5, 36), wall_z(-5.25, -4.5, 4.5),
        wall_z(44.25, -4.5, 30), wall_z(35.75, 4, 38.5), wall_x(29.75, 44, 90.5),
        wall_x(38.25, 36, 90.5), wall_z(90.25, 29.5, 38.5),
        road(-4, 4, -5, 44), road(4, 38, 36, 44), road(30, 38, 44, 90),
        piece("hazard", -2.5, 20, size=[3, 0.05, 6]), piece("cone", 2.2, 12), piece("cone", -1.5, 28),
        piece("hurdle", 15, 40, 90, size=[8, 1.1, 0.15]), piece("pickup", 22, 40), piece("pickup", 26, 40),
        piece("hazard", 36.5, 62, size=[3, 0.05, 6])] + [lane(-9, -5, 0, 55), lane(42, 0, 0, 95)],
    [[0, 30], [6, 40], [26, 40], [34, 48], [33.5, 64]]))


def turned(x, z, degrees):
    # Clockwise seen from above, like headings.
    r = math.radians(degrees)
    return [round(x * math.cos(r) + z * math.sin(r), 3), round(-x * math.sin(r) + z * math.cos(r), 3)]


def variant(course, mirror, turn, extra_tokens, time_scale):
    """The course mirrored left to right (optionally) and turned about the start."""
    def place(at):
        x, z = at
        if mirror:
            x = -x
        return turned(x, z, turn)

    def heading(h):
        h = -h if mirror else h
        return round((h + turn + 540) % 360 - 180, 3)

    out = json.loads(json.dumps(course))
    for pose in [out["start"], out["goal"]] + out["pieces"]:
        pose["at"] = place(pose["at"])
        h = heading(pose.get("heading", 0))
        if h:
            pose["heading"] = h
        else:
            pose.pop("heading", None)
    out["route"] = [place(p) if isinstance(p, list) else dict(p, at=place(p["at"])) for p in out["route"]]
    # Tokens on the route itself are collected on the way and never block it.
    route = [course["start"]["at"]] + [p if isinstance(p, list) else p["at"] for p in course["route"]]
    for k in range(extra_tokens):
        a, b = route[k % (len(route) - 1)], route[k % (len(route) - 1) + 1]
        t = (k // (len(route) - 1) + 1) / (extra_tokens // (len(route) - 1) + 2)
        at = [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t]
        out["pieces"].append({"kind": "pickup", "at": place(at)})
    out["timeLimit"] = max(20, int(round(course["timeLimit"] * time_scale)))
    return out


def objective(text, mirror):
    left, right = ("right", "left") if mirror else ("left", "right")
    return text.replace("{left}", left).replace("{right}", right)


def all_levels():
    levels = []
    for n in range(LEVEL_COUNT):
        base = L[n % len(L)]
        round_ = n // len(L)  # 0 for the designed levels
        mirror = round_ % 2 == 1
        turn = [0, 90, 180, 270][(round_ // 2) % 4]
        # Limits tighten by up to a fifth over the game; the designed ones stay as they are.
        scale = 1.0 - 0.2 * round_ / (LEVEL_COUNT // len(L) - 1)
        course = variant(base, mirror, turn, min(round_, 6), scale) if round_ else json.loads(json.dumps(base))
        course["objective"] = objective(base["objective"], mirror)
        levels.append(course)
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
    with open(OUT, "w") as f:
        f.write(compact({"levels": all_levels()}) + "\n")
    print(LEVEL_COUNT, "levels written to", os.path.normpath(OUT))
