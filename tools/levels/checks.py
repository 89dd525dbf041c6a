"""What the level table refuses, checked by the generator before it writes the file: unknown
piece kinds and archetypes, pieces off the ground, a goal on a solid piece, a start with no
room for the largest vehicle. Each problem names the level and the field, as the game does."""
import math

from course_geometry import KIT_PIECES, LARGEST_LENGTH, LARGEST_WIDTH

GROUND = 500.0  # metres from the middle each way
SOLID = {"wall", "parked", "kerb", "island", "dock"}
LANES = {"traffic", "crossing", "walker"}
TOUCHING = 0.02


def box(at, heading, w, l, lane=False):
    h = math.radians(heading)
    f, r = (math.sin(h), math.cos(h)), (math.cos(h), -math.sin(h))
    c = (at[0] + f[0] * l / 2, at[1] + f[1] * l / 2) if lane else tuple(at)
    return c, (w / 2, l / 2), r, f


def corners(b):
    c, (hw, hl), r, f = b
    return [(c[0] + r[0] * a * hw + f[0] * k * hl, c[1] + r[1] * a * hw + f[1] * k * hl)
            for a, k in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def overlap(a, b, slack=TOUCHING):
    def reach(x, axis):
        return abs(x[2][0] * axis[0] + x[2][1] * axis[1]) * x[1][0] + \
            abs(x[3][0] * axis[0] + x[3][1] * axis[1]) * x[1][1]
    d = (b[0][0] - a[0][0], b[0][1] - a[0][1])
    for axis in (a[2], a[3], b[2], b[3]):
        if abs(d[0] * axis[0] + d[1] * axis[1]) >= reach(a, axis) + reach(b, axis) - slack:
            return False
    return True


def problems(level, n, archetypes):
    where = f"levels[{n - 1}] (level {n})"
    for i, name in enumerate(level.get("archetypes", [])):
        if name not in archetypes:
            yield f"{where}.archetypes[{i}]: unknown archetype \"{name}\""
    for i, p in enumerate(level["pieces"]):
        if p["kind"] not in KIT_PIECES:
            yield f"{where}.pieces[{i}].kind: unknown piece kind \"{p['kind']}\""
            continue
        w, _, l = p["size"]
        for x, z in corners(box(p["at"], p.get("heading", 0), w, l, p["kind"] in LANES)):
            if max(abs(x), abs(z)) > GROUND:
                yield f"{where}.pieces[{i}]: off the ground at ({x:.1f}, {z:.1f})"
                break
    g = level["goal"]
    goal = box(g["at"], g.get("heading", 0), *g.get("size", [2.8, 5.6]))
    s = level["start"]
    start = box(s["at"], s.get("heading", 0), LARGEST_WIDTH, LARGEST_LENGTH)
    for i, p in enumerate(level["pieces"]):
        if p.get("kind") not in SOLID:
            continue
        b = box(p["at"], p.get("heading", 0), p["size"][0], p["size"][2])
        if overlap(goal, b):
            yield f"{where}.goal: overlaps pieces[{i}] ({p['kind']})"
        if overlap(start, b):
            yield f"{where}.start: the largest vehicle standing there is inside pieces[{i}] ({p['kind']})"


def check(levels, archetypes):
    """Raises SystemExit listing every problem, or returns quietly."""
    found = [msg for n, level in enumerate(levels, 1) for msg in problems(level, n, archetypes)]
    if found:
        raise SystemExit("the level table would be refused:\n  " + "\n  ".join(found[:20]))
