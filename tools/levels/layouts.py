"""A course's layout with its place and direction taken out, for telling levels apart.

Pieces (tokens aside) and the start are written in the goal's own frame, rounded to 0.1 m and
1 degree; the layout and its mirror image are both formed and the smaller kept, so two courses
that differ only by a move, a turn or a mirror get the same signature.
"""
import math

ROUND = 0.1


def _key(kind, x, z, h, size):
    h = round(h % 180.0) % 180
    return (kind, round(x / ROUND), round(z / ROUND), h, tuple(round(v / ROUND) for v in size))


def layout_signature(level):
    g = level["goal"]
    gx, gz = g["at"]
    gh = g.get("heading", 0.0)
    r = math.radians(gh)
    items = []
    start = level["start"]
    things = [p for p in level["pieces"] if p["kind"] != "pickup"]
    things.append({"kind": "start", "at": start["at"], "heading": start.get("heading", 0.0),
                   "size": [0, 0, 0]})
    things.append({"kind": "goal", "at": g["at"], "heading": gh, "size": g.get("size", [0, 0])})
    for p in things:
        dx, dz = p["at"][0] - gx, p["at"][1] - gz
        # Into the goal's frame: x along its right, z along its forward.
        x = dx * math.cos(r) - dz * math.sin(r)
        z = dx * math.sin(r) + dz * math.cos(r)
        items.append((p["kind"], x, z, p.get("heading", 0.0) - gh, p.get("size", [])))
    plain = sorted(_key(k, x, z, h, s) for k, x, z, h, s in items)
    mirror = sorted(_key(k, -x, z, -h, s) for k, x, z, h, s in items)
    return tuple(min(plain, mirror))
