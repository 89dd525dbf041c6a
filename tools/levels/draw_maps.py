#!/usr/bin/env python3
"""Draws the levels of content/levels/courses.json as top-down maps, and the difficulty curve,
as SVG files (no libraries needed):

    python3 tools/levels/draw_maps.py             # docs/levels/: two contact sheets, the curve
    python3 tools/levels/draw_maps.py --all DIR   # and one map per level in DIR

North (+z) is up. Roads are grey, walls and kerbs pale, parked cars blue-grey, the goal
yellow, the start a green arrow, and a dotted line from the start to the goal (through a route,
red where it reverses, when a table still carries one). Moving things: turning gates show their sweep, sliders their travel,
crossing cars and walkers their lane.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
COURSES = os.path.join(ROOT, 'content', 'levels', 'courses.json')
TIMES = os.path.join(HERE, 'autopilot_times.json')
DOCS = os.path.join(ROOT, 'docs', 'levels')

FILL = {
    "road": "#55585e", "pavement": "#a8a398", "kerb": "#d8d3c8", "wall": "#e8e1d2",
    "paint": "#f4f1e8", "parked": "#7f8ea8", "cone": "#ff7a1a", "hazard": "#c23b3b",
    "hurdle": "#ffffff", "finish": "#ffffff", "island": "#5f8f4e", "dock": "#b9b2a3",
    "gate_turn": "#e0612d", "gate_slide": "#e0612d",
}
LANES = {"traffic": "#2b2d31", "crossing": "#2f8f83", "walker": "#3b6fb6"}
ORDER = ["road", "pavement", "paint", "kerb", "hazard", "island", "dock", "wall", "finish",
         "parked", "cone", "hurdle", "gate_slide", "gate_turn"]


def corners(p):
    x, z = p["at"]
    h = math.radians(p.get("heading", 0.0))
    w, _, l = p["size"]
    fx, fz = math.sin(h), math.cos(h)
    rx, rz = math.cos(h), -math.sin(h)
    if p["kind"] in LANES:  # lanes run from their pose along the heading
        x, z = x + fx * l / 2, z + fz * l / 2
    return [(x + rx * a * w / 2 + fx * b * l / 2, z + rz * a * w / 2 + fz * b * l / 2)
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def goal_corners(g):
    w, l = g.get("size", [2.8, 5.6])
    return corners({"kind": "goal", "at": g["at"], "heading": g.get("heading", 0.0),
                    "size": [w, 0, l]})


def bounds(level):
    pts = [c for p in level["pieces"] if p["kind"] != "traffic" for c in corners(p)]
    pts += goal_corners(level["goal"]) + [tuple(level["start"]["at"])]
    xs, zs = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs) - 3, min(zs) - 3, max(xs) + 3, max(zs) + 3


def map_svg(level, n, x0, y0, size, label=True):
    """One level's map in a square cell of `size` pixels at (x0, y0)."""
    bx0, bz0, bx1, bz1 = bounds(level)
    s = size / max(bx1 - bx0, bz1 - bz0)
    ox = x0 + (size - (bx1 - bx0) * s) / 2
    oy = y0 + (size - (bz1 - bz0) * s) / 2

    def px(x, z):
        return ox + (x - bx0) * s, oy + (bz1 - z) * s

    def poly(pts, fill, extra=""):
        d = " ".join(f"{a:.1f},{b:.1f}" for a, b in (px(*p) for p in pts))
        return f'<polygon points="{d}" fill="{fill}"{extra}/>'

    out = [f'<rect x="{x0}" y="{y0}" width="{size}" height="{size}" fill="#7fa56a"/>']
    out.append(f'<svg x="{x0}" y="{y0}" width="{size}" height="{size}" overflow="hidden">'
               f'<g transform="translate({-x0},{-y0})">')
    pieces = level["pieces"]
    for kind in ORDER:
        for p in pieces:
            if p["kind"] != kind:
                continue
            out.append(poly(corners(p), FILL[kind]))
            if kind == "gate_turn":
                cx, cy = px(*p["at"])
                out.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{p["size"][0] / 2 * s:.1f}" '
                           f'fill="none" stroke="#e0612d" stroke-dasharray="2,2"/>')
    for p in pieces:
        if p["kind"] == "ring":  # the car's way round the roundabout
            cx, cy = px(*p["at"])
            out.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{p["size"][0] / 2 * s:.1f}" '
                       f'fill="none" stroke="#2f8f83" stroke-width="{max(1.5, 1.2 * s):.1f}" '
                       f'stroke-dasharray="4,3"/>')
            if kind == "gate_slide":
                t = p.get("travel", 3) / 2
                h = math.radians(p.get("heading", 0.0))
                a, b = p["at"]
                ends = [px(a + math.cos(h) * k * t, b - math.sin(h) * k * t) for k in (-1, 1)]
                out.append(f'<line x1="{ends[0][0]:.1f}" y1="{ends[0][1]:.1f}" x2="{ends[1][0]:.1f}" '
                           f'y2="{ends[1][1]:.1f}" stroke="#e0612d" stroke-width="1"/>')
    for p in pieces:
        if p["kind"] in LANES and p["kind"] != "traffic":
            c = corners(p)
            a, b = px((c[0][0] + c[1][0]) / 2, (c[0][1] + c[1][1]) / 2), \
                px((c[2][0] + c[3][0]) / 2, (c[2][1] + c[3][1]) / 2)
            out.append(f'<line x1="{a[0]:.1f}" y1="{a[1]:.1f}" x2="{b[0]:.1f}" y2="{b[1]:.1f}" '
                       f'stroke="{LANES[p["kind"]]}" stroke-width="{max(1.5, 1.2 * s):.1f}" '
                       f'stroke-dasharray="4,3"/>')
        if p["kind"] == "pickup":
            cx, cy = px(*p["at"])
            out.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{max(1.2, 0.5 * s):.1f}" fill="#f2b705"/>')
    g = level["goal"]
    out.append(poly(goal_corners(g), "#f2b705",
                    ' stroke="#ff8c00" stroke-width="1.5"' if g["kind"] == "spot" else ""))
    # The route, from the start.
    route = level.get("route", [])  # the autopilot plans its own way; a table may still carry one
    pts = [level["start"]["at"]] + [q if isinstance(q, list) else q["at"] for q in route]
    rev = [False] + [isinstance(q, dict) and q.get("reverse", False) for q in route]
    pts.append(g["at"])
    rev.append(rev[-1])
    for i in range(len(pts) - 1):
        a, b = px(*pts[i]), px(*pts[i + 1])
        out.append(f'<line x1="{a[0]:.1f}" y1="{a[1]:.1f}" x2="{b[0]:.1f}" y2="{b[1]:.1f}" '
                   f'stroke="{"#ff4040" if rev[i + 1] else "#ffffff"}" stroke-width="1" '
                   f'stroke-dasharray="1.5,2"/>')
    sx, sz = level["start"]["at"]
    h = math.radians(level["start"].get("heading", 0.0))
    tip = (sx + math.sin(h) * 3, sz + math.cos(h) * 3)
    l = (sx + math.cos(h) * 1.2, sz - math.sin(h) * 1.2)
    r = (sx - math.cos(h) * 1.2, sz + math.sin(h) * 1.2)
    out.append(poly([tip, l, r], "#3ddc5a"))
    out.append('</g></svg>')
    if label:
        out.append(f'<text x="{x0 + 4}" y="{y0 + 14}" font-family="sans-serif" font-size="12" '
                   f'fill="#ffffff" stroke="#000000" stroke-width="0.4">{n}</text>')
    return "\n".join(out)


def sheet(levels, numbers, cols, cell, title):
    rows = (len(numbers) + cols - 1) // cols
    w, h = cols * (cell + 4) + 4, rows * (cell + 4) + 28
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
           f'viewBox="0 0 {w} {h}">', f'<rect width="{w}" height="{h}" fill="#1b2230"/>',
           f'<text x="6" y="18" font-family="sans-serif" font-size="14" fill="#f2b705">{title}</text>']
    for i, n in enumerate(numbers):
        out.append(map_svg(levels[n - 1], n, 4 + (i % cols) * (cell + 4),
                           24 + (i // cols) * (cell + 4), cell))
    out.append('</svg>')
    return "\n".join(out)


def curve(levels, times):
    """Spare width at the goal, and the autopilot's time against the limit, by level."""
    W, H = 900, 700
    left, right = 60, 20
    panels = [(40, 180), (270, 180), (500, 150)]
    n = len(levels)

    def x(i):
        return left + (i - 1) * (W - left - right) / (n - 1)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
           f'<rect width="{W}" height="{H}" fill="#ffffff"/>',
           '<g font-family="sans-serif" font-size="12" fill="#222">']

    def axes(top, height, ymax, step, label):
        out.append(f'<text x="{left}" y="{top - 10}" font-size="14">{label}</text>')
        v = 0.0
        while v <= ymax + 1e-9:
            y = top + height - v / ymax * height
            out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{W - right}" y2="{y:.1f}" stroke="#e4e4e4"/>')
            out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{v:g}</text>')
            v += step
        for lv in (1, 20, 50, 100, 150, 200):
            out.append(f'<line x1="{x(lv):.1f}" y1="{top}" x2="{x(lv):.1f}" y2="{top + height}" stroke="#e4e4e4"/>')
            out.append(f'<text x="{x(lv):.1f}" y="{top + height + 14}" text-anchor="middle">{lv}</text>')

    def line(values, top, height, ymax, colour, dash=""):
        pts = " ".join(f"{x(i + 1):.1f},{top + height - v / ymax * height:.1f}"
                       for i, v in enumerate(values) if v is not None)
        out.append(f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="1.5"{dash}/>')

    spare = [lv["difficulty"]["spareWidth"] for lv in levels]
    top, height = panels[0]
    axes(top, height, 1.2, 0.2, "Spare width at the goal, metres a side for the largest vehicle")
    line(spare, top, height, 1.2, "#c23b3b")
    limits = [lv["timeLimit"] for lv in levels]
    auto = [times.get(str(i + 1)) for i in range(n)]
    top, height = panels[1]
    ymax = max(limits) * 1.05
    step = 20 if ymax < 200 else 50
    axes(top, height, math.ceil(ymax / step) * step, step,
         "Seconds: the time limit (grey) and the autopilot's time (blue), by level")
    ymax = math.ceil(ymax / step) * step
    line(limits, top, height, ymax, "#999999")
    line(auto, top, height, ymax, "#2f6fd6")
    top, height = panels[2]
    axes(top, height, 1.0, 0.2, "The autopilot's share of the limit")
    line([a / lim if a else None for a, lim in zip(auto, limits)], top, height, 1.0, "#2f8f83")
    out.append(f'<text x="{W / 2}" y="{H - 8}" text-anchor="middle">level</text>')
    out.append('</g></svg>')
    return "\n".join(out)


def main():
    with open(COURSES) as f:
        levels = json.load(f)["levels"]
    times = {}
    if os.path.exists(TIMES):
        with open(TIMES) as f:
            times = json.load(f)
    os.makedirs(DOCS, exist_ok=True)
    outputs = {
        "teaching_levels.svg": sheet(levels, list(range(1, 21)), 5, 170,
                                     "Levels 1 to 20: one idea each (10 and 20 show them together)"),
        "every_tenth_level.svg": sheet(levels, list(range(10, len(levels) + 1, 10)), 5, 170,
                                       "Every tenth level: the showcase courses"),
        "difficulty_curve.svg": curve(levels, times),
    }
    for name, text in outputs.items():
        with open(os.path.join(DOCS, name), "w") as f:
            f.write(text + "\n")
    if len(sys.argv) == 3 and sys.argv[1] == "--all":
        os.makedirs(sys.argv[2], exist_ok=True)
        for i, level in enumerate(levels):
            with open(os.path.join(sys.argv[2], f"level_{i + 1:03}.svg"), "w") as f:
                f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="600" height="600">'
                        f'{map_svg(level, i + 1, 0, 0, 600)}</svg>\n')
    print("maps and the curve written to", os.path.relpath(DOCS, ROOT))


if __name__ == "__main__":
    main()
