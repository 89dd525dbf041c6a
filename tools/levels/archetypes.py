"""The course archetypes: each draws its piece of a course in a frame that starts on the
centre line of the street coming in, heading along it, and adds the route a driver takes.

Passages (slalom, barrier gates, hazard corridor, crossing traffic, moving obstacles) return
the frame of the street going on; goals (the bays, the garage, the dead end, the timed spot)
end the course. Every figure that makes a course harder comes from `d`, the level's
Difficulty: spare width at the goal, street width, speeds and traffic.
"""
import math

from course_geometry import (KERB, LARGEST_LENGTH, LARGEST_WIDTH, PAVEMENT, SIDE, WALL, corner,
                             end_wall, side, street, wall)

PASSAGES = ["slalom", "barrier_gates", "hazard_corridor", "crossing_traffic", "moving_obstacles"]
GOALS = ["forward_bay", "reverse_bay", "parallel", "angled_bay", "garage", "three_point",
         "timed_spot"]
CAR_SIZE = [1.8, 1.5, 4.4]


class Difficulty:
    def __init__(self, rng, t, spare, width, showcase=False):
        self.rng = rng
        self.t = t  # 0 on the first level, 1 on the last
        self.spare = spare  # metres each side of the largest vehicle at the goal
        self.width = width  # the street's width
        self.showcase = showcase
        self.variant = None  # an archetype's own choice, for the levels that teach it


def lot_walls(c, f, W, half, z0, z1):
    """A lot from z0 to z1, half wide, entered from the street of width W at z0."""
    c.add("road", f, 0, (z0 + z1) / 2, size=[2 * half, 0.02, z1 - z0])
    wall(c, f, -(half + WALL / 2), (z0 + z1) / 2, WALL, z1 - z0 + 2 * WALL)
    wall(c, f, half + WALL / 2, (z0 + z1) / 2, WALL, z1 - z0 + 2 * WALL)
    wall(c, f, 0, z1 + WALL / 2, 2 * half + 2 * WALL, WALL)
    edge = W / 2 + SIDE - WALL  # the street's walls end here
    if half > edge:
        for s in (-1, 1):
            wall(c, f, s * (edge + half) / 2, z0 - WALL / 2, half - edge + WALL, WALL)


# ---- passages ----

def slalom(c, f, d):
    W = d.width
    n = 3 + int(3 * d.t) + d.rng.randint(0, 1) + (2 if d.showcase else 0)
    gap = 10 - 3 * d.t + d.rng.uniform(-0.5, 0.5)
    L = 8 + n * gap + 4
    street(c, f, W, L)
    off = min(2.2, W / 2 - 1.5)
    s = d.rng.choice((-1, 1))
    for i in range(n):
        z = 8 + i * gap
        c.add("cone", f, s * off, z)
        c.go(f, -s * 0.6 * off, z)
        s = -s
    c.go(f, 0, L)
    return f.moved(0, L)


def barrier_gates(c, f, d):
    W = d.width
    n = 1 + int(2 * d.t + d.rng.random()) + (1 if d.showcase else 0)
    gap = 14 + d.rng.uniform(-1, 2)
    L = 10 + n * gap
    street(c, f, W, L)
    for i in range(n):
        z = 10 + i * gap
        c.add("hurdle", f, 0, z, 0 if d.rng.random() < 0.5 else 180, size=[W - 0.6, 1.1, 0.15])
        if d.rng.random() < 0.5:
            c.add("pickup", f, 0, z + 5)
    c.go(f, 0, L)
    return f.moved(0, L)


def hazard_corridor(c, f, d):
    W = d.width
    n = 2 + int(2 * d.t + d.rng.random()) + (1 if d.showcase else 0)
    lane = max(LARGEST_WIDTH + 1.1, 3.6 - 0.7 * d.t + d.rng.uniform(-0.1, 0.1))
    patch = max(W - lane, 1.0)
    lane = W - patch
    length = 6 + d.rng.uniform(0, 2)
    step = length + 9
    L = 8 + n * step + 2
    street(c, f, W, L)
    c.corridor(lane)
    s = d.rng.choice((-1, 1))
    for i in range(n):
        z = 8 + i * step
        c.add("hazard", f, s * (W / 2 - patch / 2), z + length / 2, size=[patch, 0.05, length])
        x = -s * (W / 2 - lane / 2)
        c.go(f, x, z - 1)
        c.go(f, x, z + length + 1)
        s = -s
    c.go(f, 0, L)
    return f.moved(0, L)


def crossing_traffic(c, f, d):
    W = d.width
    roundabout = d.variant == "roundabout" or (d.variant is None and d.rng.random() < 0.4)
    every = max(4.0, 9 - 4 * d.t + d.rng.uniform(-0.5, 0.5))
    c.traffic = max(c.traffic, 60 / every)
    length = 0.0
    if roundabout:
        R = 3 + d.rng.uniform(0, 1)
        S = 2 * R + 12  # the ring: room for the van on either side of the island
        z0 = 8
        street(c, f, W, z0)
        c.add("road", f, 0, z0 + S / 2, size=[S, 0.02, S])
        for s in (-1, 1):  # the square's sides, closed
            wall(c, f, s * (S / 2 + WALL / 2), z0 + S / 2, WALL, S)
            edge = W / 2 + SIDE - WALL
            for z in (z0 - WALL / 2, z0 + S + WALL / 2):
                wall(c, f, s * (edge + S / 2) / 2, z, S / 2 - edge + WALL, WALL)
        c.add("island", f, 0, z0 + S / 2, size=[2 * R, 0.4, 2 * R])
        x = R + 2.9
        # A car going round the ring the way the route does, halting while the player is ahead.
        ring_speed = 3 + 2 * d.t
        c.add("ring", f, 0, z0 + S / 2, size=[2 * x, 1.5, 2 * x], speed=ring_speed)
        c.moving.append(ring_speed)
        c.go(f, 1.2, z0 - 1)
        c.go(f, x, z0 + S / 2 - 2)
        c.go(f, x, z0 + S / 2 + 2)
        c.go(f, 1.2, z0 + S + 1)
        f = f.moved(0, z0 + S)
        c.corridor(x - R - LARGEST_WIDTH / 2 + 1.5)
        length = z0 + S
    # A crossroads with cars crossing the route.
    Wc = 8
    z0 = 12
    L = z0 + Wc + 12
    street(c, f, W, L, openings=[(z0, z0 + Wc)])
    arm = 16
    for s in (-1, 1):
        a = f.moved(s * W / 2, z0 + Wc / 2, 90 * s)
        street(c, a, Wc, arm)
    lane_at = f.moved(-(W / 2 + arm), z0 + Wc / 2 - 2, 90)
    c.add("crossing", lane_at, 0, 0, size=[1.8, 1.5, W + 2 * arm], speed=6, every=every)
    if d.t > 0.4 and d.rng.random() < 0.5:  # and the other way
        back = f.moved(W / 2 + arm, z0 + Wc / 2 + 2, -90)
        c.add("crossing", back, 0, 0, size=[1.8, 1.5, W + 2 * arm], speed=6,
              every=every + 1.5)
    c.go(f, 0, L)
    return f.moved(0, L)


def moving_obstacles(c, f, d):
    W = max(d.width, 8.0)
    kinds = d.variant or []
    n = len(kinds) or (1 + int(2 * d.t + d.rng.random()) + (1 if d.showcase else 0))
    if not kinds:
        kinds = [d.rng.choice(("turn", "slide", "walker")) for _ in range(n)]
    step = 16
    L = 8 + n * step
    street(c, f, W, L)
    s = d.rng.choice((-1, 1))
    for i, kind in enumerate(kinds):
        z = 10 + i * step
        if kind == "turn":
            r = 1.5 + 0.3 * d.t
            speed = 40 + 70 * d.t + d.rng.uniform(-5, 5)
            post = W / 2 - r - 0.4
            c.add("gate_turn", f, s * post, z, size=[2 * r, 0.9, 0.3], speed=speed)
            c.moving.append(speed * 3.14159 / 180 * r)
            clear = W - 2 * r - 0.4
        elif kind == "slide":
            travel = 2.0 + 1.0 * d.t
            speed = 0.8 + 1.2 * d.t + d.rng.uniform(-0.1, 0.1)
            mid = W / 2 - 0.4 - (travel + 1.6) / 2
            c.add("gate_slide", f, s * mid, z, size=[1.6, 1.0, 0.6], speed=speed, travel=travel)
            c.moving.append(speed)
            clear = W - 0.4 - travel - 1.6
        else:
            speed = 1.0 + 0.6 * d.t
            every = 9 - 2 * d.t
            start = f.moved(-(W / 2 + KERB + PAVEMENT / 2), z, 90)
            c.add("walker", start, 0, 0, size=[0.5, 1.7, W + KERB * 2 + PAVEMENT], speed=speed,
                  every=every)
            c.moving.append(speed)
            clear = W
        c.corridor(clear)
        x = -s * (W / 2 - clear / 2) if kind != "walker" else 0
        c.go(f, x, z - 5)
        c.go(f, x, z + 5)
        s = -s
    c.go(f, 0, L)
    return f.moved(0, L)


# ---- goals ----

def plain_bay(c, f, d):
    """An open painted bay at the end of the street: the finish of the levels that teach a
    passage."""
    W = d.width
    P = LARGEST_WIDTH + 2 * d.spare
    L = 18
    street(c, f, W, L)
    end_wall(c, f, W, L)
    z = L - 4.2
    for s in (-1, 1):
        c.add("paint", f, s * (P / 2 + 0.06), z, size=[0.12, 0.01, 5.4])
    c.go(f, 0, z - 10)
    c.set_goal("park", f, 0, z, 0, P)
    c.spare = d.spare


def bay_row(c, f, d, x0, z, P, lh, count, goal_index, along):
    """A row of bays of width P across `along` (unit vector in the frame), the goal empty."""
    for k in range(count + 1):
        o = (k - 0.5) * P
        c.add("paint", f, x0 + along[0] * o, z + along[1] * o, lh, size=[0.12, 0.01, 5.0])
    for k in range(count):
        if k == goal_index:
            continue
        near = abs(k - goal_index) == 1
        if near or d.rng.random() < 0.7:
            o = k * P
            c.add("parked", f, x0 + along[0] * o, z + along[1] * o,
                  lh + (180 if d.rng.random() < 0.3 else 0), size=CAR_SIZE)


def forward_bay(c, f, d):
    W = d.width
    P = LARGEST_WIDTH + d.spare  # cars centred in the bays either side leave `spare` a side
    N, A = 8, 16 + 2 * d.rng.random()
    street(c, f, W, N)
    m = 3
    g = d.rng.randint(-1, 1)
    ahead = isinstance(d.variant, dict) and d.variant.get("ahead")
    if ahead:  # straight ahead, this far from the frame's origin
        A, g = ahead - N - 2.8, 0
    half = max((2 * m + 1) * P / 2 + 0.8, 8.0)
    z = N + A + 2.8
    lot_walls(c, f, W, half, N, z + 3.2)
    shift = 0 if ahead else d.rng.uniform(-1, 1)
    bay_row(c, f, d, -m * P + shift, z, P, 0, 2 * m + 1, m + g, (1, 0))
    gx = g * P + shift
    c.go(f, 0, N + 2)
    c.go(f, gx, z - 10)
    c.set_goal("park", f, gx, z, 0, P)
    c.spare = d.spare


def angled_bay(c, f, d):
    W = d.width
    angle = d.variant or d.rng.choice((45, 60))
    P = LARGEST_WIDTH + d.spare
    N, A = 8, 34
    street(c, f, W, N)
    a = math.radians(angle)
    aisle = 4.0  # the aisle's right edge
    bx = aisle + 2.8 * math.sin(a)
    half = bx + 2.8 * math.sin(a) + 2.0
    lot_walls(c, f, W, half, N, N + A)
    zb = N + 14 + 2 * math.cos(a) + d.rng.uniform(0, 3)
    pitch = P / math.sin(a)  # along the row: P apart across the bays
    bay_row(c, f, d, bx, zb - 2 * pitch, P, angle, 5, 2, (0, 1 / math.sin(a)))
    back = 10
    c.go(f, 0, N + 2)
    c.go(f, bx - back * math.sin(a), zb - back * math.cos(a))
    c.set_goal("park", f, bx, zb, angle, P)
    c.spare = d.spare


def reverse_bay(c, f, d):
    W = d.width
    P = LARGEST_WIDTH + d.spare
    N, A = 8, 36
    AW = 9.5
    street(c, f, W, N)
    half = AW / 2 + 5.6 + 0.6
    lot_walls(c, f, W, half, N, N + A)
    zb = N + 12 + d.rng.uniform(0, 3)
    bx = AW / 2 + 2.8
    bay_row(c, f, d, bx, zb - 2 * P, P, 270, 5, 2, (0, 1))
    # The row across the aisle, full but for one bay.
    bay_row(c, f, d, -bx, zb - 2 * P + d.rng.uniform(-1, 1), P, 90, 5, d.rng.choice((0, 4)),
            (0, 1))
    # Past the bay, then back in on a quarter circle that ends square to it.
    R = 5.2
    x0, z0 = AW / 2 - R - 0.8, zb + R
    c.go(f, 0, N + 2)
    c.go(f, x0, z0 + 1.5)
    for a in (0, 30, 60):
        r = math.radians(a)
        c.go(f, x0 + R * (1 - math.cos(r)), z0 - R * math.sin(r), reverse=True)
    c.go(f, x0 + R, zb, reverse=True)
    c.direction_changes += 1
    c.set_goal("park", f, bx, zb, 270, P)
    c.spare = d.spare


def parallel(c, f, d):
    W = max(d.width, 7.5)
    e = d.spare + 0.3  # spare at each end of the space, a little more than a bay's a side
    S = LARGEST_LENGTH + 2 * e
    L = 46
    street(c, f, W, L)
    end_wall(c, f, W, L)
    x = W / 2 - 0.2 - 0.9
    zs = 24 + d.rng.uniform(-2, 2)
    back = zs - S / 2 - 2.2
    front = zs + S / 2 + 2.2
    for k in range(3):
        if k == 0 or d.rng.random() < 0.8:
            c.add("parked", f, x, back - k * 5.0, size=CAR_SIZE)
            c.add("parked", f, x, front + k * 5.0, size=CAR_SIZE)
    c.go(f, -0.5, front + 2.0)
    c.go(f, x - 1.0, zs + 1.6, reverse=True)
    c.direction_changes += 1
    c.set_goal("park", f, x, zs, 0, 2.2, S)
    c.spare = e


def garage(c, f, d):
    W = d.width
    GW = LARGEST_WIDTH + 2 * d.spare
    N = 8
    street(c, f, W, N)
    half = 9.0
    depth = 6.4
    zb = N + 20 + d.rng.uniform(0, 2)
    lot_walls(c, f, W, half, N, zb + depth / 2 + 0.6)
    gx = d.rng.uniform(-3, 3)
    for s in (-1, 1):
        c.add("wall", f, gx + s * (GW / 2 + 0.15), zb, size=[0.3, 2.4, depth])
    c.add("wall", f, gx, zb + depth / 2 + 0.15, size=[GW + 0.6, 2.4, 0.3])
    c.go(f, 0, N + 2)
    c.go(f, gx, zb - 11)
    c.set_goal("park", f, gx, zb + 0.2, 0, GW - 0.04)
    c.spare = d.spare


def three_point(c, f, d):
    W = 9.5 - 1.0 * d.t
    depth = LARGEST_WIDTH + 2 * d.spare + 0.4
    L = 44
    z0, z1 = 4, 30  # the lay-by on the left
    c.add("road", f, 0, L / 2, size=[W, 0.02, L])
    c.corridor(W)
    side(c, f, 1, W, 0, L)
    side(c, f, -1, W, 0, z0)
    side(c, f, -1, W, z1, L)
    lay = f.moved(-depth, 0)
    c.add("road", f, -W / 2 - depth / 2, (z0 + z1) / 2, size=[depth, 0.02, z1 - z0])
    side(c, lay, -1, W, z0 - SIDE, z1 + SIDE)
    for z in (z0 - SIDE + WALL / 2, z1 + SIDE - WALL / 2):
        wall(c, f, -(W / 2 + SIDE + depth / 2), z, depth + WALL, WALL)
    for z in (z0, z1):  # the lay-by's ends
        c.add("kerb", f, -W / 2 - depth / 2, z + (KERB / 2 if z == z0 else -KERB / 2),
              size=[depth, 0.15, KERB])
    end_wall(c, f, W, L)
    gz = z0 + 6 + d.rng.uniform(0, 3)
    gx = -W / 2 - depth / 2
    c.go(f, W / 2 - 1.8, L - 9)
    c.go(f, -W / 2 + 1.5, L - 2.4)
    c.go(f, W / 2 - 1.3, L - 5.6, reverse=True)
    c.go(f, -W / 2 + 1.4, L - 11)
    c.go(f, gx, gz + 11)
    c.direction_changes += 2
    c.set_goal("park", f, gx, gz, 180, depth - 0.4)
    c.spare = d.spare


def timed_spot(c, f, d):
    W = d.width
    P = LARGEST_WIDTH + d.spare
    N = 8
    street(c, f, W, N)
    half = 9.0
    zd = N + 24 + d.rng.uniform(0, 2)
    gx = d.rng.uniform(-2.5, 2.5)
    if isinstance(d.variant, dict):  # straight ahead, the spot's centre this far on
        zd, gx = d.variant["ahead"] + 1 + 1.2 + 2.8, 0
    lot_walls(c, f, W, half, N, zd + 1.0)
    c.add("dock", f, gx, zd, size=[3 * P + 2, 1.2, 2])
    zs = zd - 1 - 1.2 - 2.8
    for s in (-1, 1):
        c.add("parked", f, gx + s * P, zs, size=CAR_SIZE)
        c.add("paint", f, gx + s * P / 2, zs, size=[0.12, 0.01, 5.0])
    c.go(f, 0, N + 2)
    c.go(f, gx, zs - 11)
    c.set_goal("spot", f, gx, zs, 0, P)
    c.spare = d.spare


ARCHETYPES = {
    "slalom": slalom, "barrier_gates": barrier_gates, "hazard_corridor": hazard_corridor,
    "crossing_traffic": crossing_traffic, "moving_obstacles": moving_obstacles,
    "forward_bay": forward_bay, "reverse_bay": reverse_bay, "parallel": parallel,
    "angled_bay": angled_bay, "garage": garage, "three_point": three_point,
    "timed_spot": timed_spot,
}

TEACH = {
    "forward_bay": "Drive into the car park and pull nose first into the empty bay between the cars.",
    "reverse_bay": "Drive past the empty bay, then back into it: you finish facing the aisle.",
    "parallel": "Stop beside the car in front of the gap, then reverse into the space at the kerb.",
    "angled_bay": "The bays are slanted: turn in along their lines and park in the empty one.",
    "garage": "Drive into the garage and stop inside without touching its walls.",
    "three_point": "A dead end: turn round in three moves (forward, back, forward) and park in the lay-by facing the way you came.",
    "slalom": "Weave left and right past the cones, then park in the bay.",
    "barrier_gates": "Nudge each barrier to lift it, then park in the bay.",
    "hazard_corridor": "Keep off the red patches, they wreck the car; park in the bay at the end.",
    "timed_spot": "Drive into the bay at the loading dock and hold still while the bar fills.",
    "crossing_traffic": "Cars cross the junction ahead and stop while you are in their way: cross, then park.",
    "moving_obstacles": "A gate turns in the road: pass on the side it leaves clear, then park.",
}
SHORT = {
    "forward_bay": "park nose first in the empty bay",
    "reverse_bay": "back into the empty bay",
    "parallel": "reverse into the kerbside space",
    "angled_bay": "park in the slanted bay",
    "garage": "park in the garage",
    "three_point": "turn round in the dead end and park in the lay-by",
    "slalom": "weave through the cones",
    "barrier_gates": "lift the barriers",
    "hazard_corridor": "keep off the red patches",
    "timed_spot": "hold still at the loading dock",
    "crossing_traffic": "cross the traffic",
    "moving_obstacles": "get past the moving gates",
}
