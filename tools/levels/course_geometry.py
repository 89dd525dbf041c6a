"""Ground-plane geometry for the level generator: frames, pieces in a frame, streets.

Headings are degrees clockwise from +z seen from above, as in the game: forward is
(sin h, cos h) and right is (cos h, -sin h). A Frame is a place and heading on the ground; a
course is built in frames so every archetype can be drawn as if it started at the origin.
"""
import json
import math
import os

KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content', 'levels',
                   'kit.json')
with open(KIT) as f:
    KIT_PIECES = json.load(f)["pieces"]

LARGEST_WIDTH, LARGEST_LENGTH = 1.8, 4.55  # the van, the largest vehicle in the garage
KERB, PAVEMENT, WALL = 0.3, 2.0, 0.5
SIDE = KERB + PAVEMENT + WALL  # from the road's edge to the wall's far face


def r3(v):
    return round(v + 0.0, 3)


def norm_heading(h):
    h = (h + 180) % 360 - 180
    return r3(h) if abs(h + 180) > 1e-6 else 180.0


class Frame:
    def __init__(self, x=0.0, z=0.0, heading=0.0):
        self.x, self.z, self.heading = x, z, heading

    def at(self, lx, lz):
        r = math.radians(self.heading)
        return (self.x + lx * math.cos(r) + lz * math.sin(r),
                self.z - lx * math.sin(r) + lz * math.cos(r))

    def moved(self, lx, lz, turn=0.0):
        x, z = self.at(lx, lz)
        return Frame(x, z, self.heading + turn)


class Course:
    """Pieces, route and goal of one level, in world coordinates."""

    def __init__(self):
        self.pieces = []
        self.route = []
        self.goal = None
        self.moving = []  # speeds of moving obstacles, metres per second
        self.traffic = 0.0  # crossing cars per minute
        self.narrowest = 99.0
        self.direction_changes = 0
        self.length = 0.0  # metres of route, for the time estimate
        self.spare = None

    def add(self, kind, f, lx, lz, lh=0.0, size=None, **extra):
        x, z = f.at(lx, lz)
        piece = {"kind": kind, "at": [r3(x), r3(z)]}
        h = norm_heading(f.heading + lh)
        if h:
            piece["heading"] = h
        piece["size"] = [r3(v) for v in (size or KIT_PIECES[kind]["size"])]
        for k, v in extra.items():
            piece[k] = r3(v)
        self.pieces.append(piece)
        return piece

    def go(self, f, lx, lz, reverse=False):
        x, z = f.at(lx, lz)
        self.route.append({"at": [r3(x), r3(z)], "reverse": True} if reverse else [r3(x), r3(z)])

    def set_goal(self, kind, f, lx, lz, lh, width, length=5.6):
        x, z = f.at(lx, lz)
        self.goal = {"kind": kind, "at": [r3(x), r3(z)], "heading": norm_heading(f.heading + lh),
                     "size": [r3(width), r3(length)]}

    def corridor(self, width):
        self.narrowest = min(self.narrowest, width)


def wall(c, f, lx, lz, w, l, h=1.0):
    c.add("wall", f, lx, lz, size=[w, h, l])


def side(c, f, s, W, z0, z1):
    """Kerb, pavement and wall on side s (-1 left, +1 right) of a street from z0 to z1."""
    if z1 - z0 < 0.05:
        return
    mid, l = (z0 + z1) / 2, z1 - z0
    c.add("kerb", f, s * (W / 2 + KERB / 2), mid, size=[KERB, 0.15, l])
    c.add("pavement", f, s * (W / 2 + KERB + PAVEMENT / 2), mid, size=[PAVEMENT, 0.12, l])
    wall(c, f, s * (W / 2 + KERB + PAVEMENT + WALL / 2), mid, WALL, l)


def street(c, f, W, L, left=True, right=True, openings=()):
    """A straight street of width W from the frame's origin L metres on; openings are (z0, z1)
    stretches left open on both sides."""
    c.add("road", f, 0, L / 2, size=[W, 0.02, L])
    c.corridor(W)
    for s, on in ((-1, left), (1, right)):
        if not on:
            continue
        z = 0.0
        for z0, z1 in sorted(openings):
            side(c, f, s, W, z, z0)
            z = z1
        side(c, f, s, W, z, L)


def end_wall(c, f, W, lz):
    wall(c, f, 0, lz + WALL / 2, W + 2 * SIDE, WALL)


def corner(c, f, W, turn):
    """A square junction turning right (+1) or left (-1); returns the frame of the street out."""
    s = -turn  # the outer side
    c.add("road", f, 0, W / 2, size=[W, 0.02, W])
    side(c, f, s, W, 0, W)
    c.add("kerb", f, s * KERB / 2, W + KERB / 2, size=[W + KERB, 0.15, KERB])
    c.add("pavement", f, s * (KERB + PAVEMENT) / 2, W + KERB + PAVEMENT / 2,
          size=[W + KERB + PAVEMENT, 0.12, PAVEMENT])
    wall(c, f, s * SIDE / 2, W + KERB + PAVEMENT + WALL / 2, W + SIDE, WALL)
    return f.moved(turn * W / 2, W / 2, 90 * turn)
