#!/usr/bin/env python3
"""Writes the small icons of the menus into content/textures: one per currency (cash, coins,
simple bombs, C4 bombs) and the star of a level's rating.

Each icon is drawn from a few shapes, sampled 4 x 4 per pixel for smooth edges, and written as an
RGBA PNG with nothing but the standard library. Run it from anywhere after changing a drawing:
python3 tools/textures/make_icons.py
"""
import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content', 'textures')


def rgba(hex_colour, alpha=255):
    h = hex_colour.lstrip('#')
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


# Shapes take a point in 0..1 (y down) and say whether it is inside.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def box(x0, y0, x1, y1, corner=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        # Rounded corners: outside the quarter circle of each corner is out.
        cx = min(max(x, x0 + corner), x1 - corner)
        cy = min(max(y, y0 + corner), y1 - corner)
        return (x - cx) ** 2 + (y - cy) ** 2 <= corner * corner + 1e-12
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def line(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def star_points(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def draw(layers):
    """layers: list of (shape, colour), later ones on top. Returns rows of RGBA bytes."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour:
                        a = colour[3] / 255
                        for k in range(3):
                            acc[k] += colour[k] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3] > 0:
                row += bytes(int(round(acc[k] / acc[3])) for k in range(3))
            else:
                row += b'\0\0\0'
            row.append(int(round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
    raw = b''.join(b'\0' + r for r in rows)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


ICONS = {
    # A green banknote with a round seal in the middle.
    'icon_cash': [
        (box(0.06, 0.22, 0.94, 0.78, 0.06), rgba('#1e7a43')),
        (box(0.11, 0.27, 0.89, 0.73, 0.03), rgba('#3cb46e')),
        (circle(0.5, 0.5, 0.17), rgba('#1e7a43')),
        (circle(0.5, 0.5, 0.11), rgba('#a8e6be')),
        (circle(0.2, 0.5, 0.045), rgba('#1e7a43')),
        (circle(0.8, 0.5, 0.045), rgba('#1e7a43')),
    ],
    # A gold coin with a raised rim and a bright mark.
    'icon_coin': [
        (circle(0.5, 0.5, 0.44), rgba('#b07d0a')),
        (circle(0.5, 0.5, 0.37), rgba('#f2b705')),
        (ring(0.5, 0.5, 0.3, 0.25), rgba('#c99400')),
        (box(0.44, 0.32, 0.56, 0.68, 0.04), rgba('#fff1b0')),
    ],
    # A round black bomb with its fuse lit.
    'icon_bomb': [
        (circle(0.46, 0.58, 0.34), rgba('#20242c')),
        (circle(0.36, 0.48, 0.08), rgba('#5a6270')),
        (box(0.56, 0.2, 0.7, 0.32, 0.02), rgba('#20242c')),
        (line(0.66, 0.22, 0.8, 0.1, 0.05), rgba('#b08050')),
        (circle(0.83, 0.08, 0.07), rgba('#ff8c1a')),
        (circle(0.83, 0.08, 0.035), rgba('#ffe066')),
    ],
    # A block of C4: a khaki brick, its wires and a red timer light.
    'icon_c4': [
        (box(0.08, 0.3, 0.92, 0.82, 0.05), rgba('#6b6a3a')),
        (box(0.12, 0.34, 0.88, 0.78, 0.03), rgba('#a3a15a')),
        (box(0.3, 0.42, 0.7, 0.62, 0.03), rgba('#20242c')),
        (circle(0.5, 0.52, 0.06), rgba('#ff3b30')),
        (line(0.3, 0.34, 0.22, 0.12, 0.05), rgba('#d62828')),
        (line(0.7, 0.34, 0.78, 0.12, 0.05), rgba('#3a6fd8')),
    ],
    # The rating star, white so a tint gives it its colour (gold earned, grey not).
    'icon_star': [
        (polygon(star_points(0.5, 0.53, 0.47, 0.2)), rgba('#ffffff')),
    ],
}


def main():
    for name, layers in ICONS.items():
        write_png(os.path.join(OUT, name + '.png'), draw(layers))


if __name__ == '__main__':
    main()
