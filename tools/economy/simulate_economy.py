#!/usr/bin/env python3
"""Simulates players over the real reward tables and prices, and says when they can afford what.

Each run is one player on a fresh install: the first-run grant of 1000 cash, then levels 1 to 200
completed in order, 1000 cash for each, and after each the level's hand of reward cards, of which
a random 1 to 4 are turned over (the game shuffles the hand, so any cards may be the ones). Daily
rewards and videos are left out: they follow the calendar, not the levels. Nothing is spent, so an
item counts as affordable once the currency earned so far covers its price (a coin purchase needs
more coins than the price, as the shops ask), and "every vehicle" needs all the prices together.

Reads content/prefabs/RewardCards.json, the garage's vehicle list in content/scenes/garage.json,
the bomb packs of game/menus/item_shop.h and the skin prices of game/menus/skins_and_paint.cpp.

    python3 tools/economy/simulate_economy.py [--runs N] [--svg FILE] [--check]

prints, per item, the level by which half and nine in ten of the runs can afford it; --svg writes
a plot of cash and coins over the levels; --check fails when the economy misses its targets.
"""
import argparse
import json
import os
import random
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
FIRST_RUN_CASH = 1000
LEVEL_CASH = 1000
MOST_OPENS = 4
COIN_KINDS = {'Coins10', 'Coins50', 'Coins100', 'Coins500', 'Coins1000', 'Coins2000', 'Coins5000'}
# What the design asks: (item, which quantile, lowest and highest level allowed).
TARGETS = [('second vehicle', 'half', 3, 7), ('cheapest bomb pack', 'half', 12, 18),
           ('first coin skin', 'half', 35, 45), ('every vehicle', 'nine in ten', 1, 120)]


class DataError(Exception):
    pass


def read_json(relative):
    path = os.path.join(ROOT, relative)
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise DataError(f'{relative}: {e}')


def find_component(objects, type_name):
    for o in objects:
        for c in o.get('components', []):
            if c.get('type') == type_name:
                return c
        found = find_component(o.get('children', []), type_name)
        if found:
            return found
    return None


def reward_table():
    screen = find_component(read_json('content/prefabs/RewardCards.json')['objects'],
                            'MagicCardsHandler')
    if not screen or not isinstance(screen.get('magicCardsObj'), list):
        raise DataError('content/prefabs/RewardCards.json: no MagicCardsHandler with magicCardsObj')
    hands = []
    for level, entry in enumerate(screen['magicCardsObj']):
        cards = entry.get('cardsobj', [])[:entry.get('howMuchCards', 0)]
        if len(cards) < MOST_OPENS:
            raise DataError(f'content/prefabs/RewardCards.json: level {level + 1} has '
                            f'{len(cards)} cards, fewer than {MOST_OPENS}')
        hands.append([(c['cardsName'], int(c['values'])) for c in cards])
    return hands


def vehicle_prices():
    garage = find_component(read_json('content/scenes/garage.json')['objects'], 'vehicleLockManager')
    if not garage or not garage.get('cars'):
        raise DataError('content/scenes/garage.json: no vehicleLockManager with cars')
    return [(car['Name'], int(car.get('price', 0))) for car in garage['cars']]


def source_matches(relative, pattern):
    with open(os.path.join(ROOT, relative)) as f:
        found = re.findall(pattern, f.read())
    if not found:
        raise DataError(f'{relative}: no prices found (pattern {pattern})')
    return found


def shop_prices():
    offers = source_matches('game/menus/item_shop.h', r'\{(true|false), (\d+), (\d+)\}')
    return [(f"{amount} {'C4 bombs' if c4 == 'true' else 'bombs'}", int(price))
            for c4, amount, price in offers]


def skin_prices():
    found = source_matches('game/menus/skins_and_paint.cpp', r'UnlockSkinThroughCoins\((\d+), (\d+)\)')
    return [(f'skin {int(skin) + 1}', int(price)) for skin, price in found if int(price) > 0]


def items():
    """(name, currency, price, affordable(cash, coins))."""
    vehicles = vehicle_prices()
    listed = []
    for i, (name, price) in enumerate(vehicles[1:], start=2):
        label = f'{name} (vehicle {i})' + (', second vehicle' if i == 2 else '')
        listed.append((label, 'cash', price, lambda cash, coins, p=price: cash >= p))
    total = sum(p for _, p in vehicles)
    listed.append(('every vehicle', 'cash', total, lambda cash, coins: cash >= total))
    packs = sorted(shop_prices(), key=lambda o: o[1])
    for i, (name, price) in enumerate(packs):
        label = name + (', cheapest bomb pack' if i == 0 else '')
        listed.append((label, 'coins', price, lambda cash, coins, p=price: coins > p))
    for i, (name, price) in enumerate(sorted(skin_prices(), key=lambda s: s[1])):
        label = name + (', first coin skin' if i == 0 else '')
        listed.append((label, 'coins', price, lambda cash, coins, p=price: coins > p))
    return listed


def run(hands, seed):
    """Cash and coins after each level of one player's run."""
    rng = random.Random(seed)
    cash, coins, history = FIRST_RUN_CASH, 0, []
    for hand in hands:
        cash += LEVEL_CASH
        opens = min(rng.randint(1, MOST_OPENS), len(hand))
        for kind, value in rng.sample(hand, opens):
            if kind == 'Cash':
                cash += value
            elif kind in COIN_KINDS:
                coins += value
        history.append((cash, coins))
    return history


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def simulate(runs):
    hands = reward_table()
    histories = [run(hands, seed) for seed in range(1, runs + 1)]
    never = len(hands) + 1
    rows = []
    for name, currency, price, affordable in items():
        levels = []
        for history in histories:
            reached = next((i + 1 for i, (cash, coins) in enumerate(history)
                            if affordable(cash, coins)), never)
            levels.append(reached)
        rows.append((name, currency, price, quantile(levels, 0.5), quantile(levels, 0.9)))
    return hands, histories, rows


def shown(level, never):
    return 'never' if level >= never else str(level)


def table(rows, never):
    lines = ['| item | price | half the runs by level | nine in ten by level |',
             '|---|---:|---:|---:|']
    for name, currency, price, half, most in rows:
        lines.append(f'| {name} | {price} {currency} | {shown(half, never)} | {shown(most, never)} |')
    return '\n'.join(lines)


def check(rows):
    failures = []
    for target, which, low, high in TARGETS:
        row = next(r for r in rows if r[0] == target or r[0].endswith(', ' + target))
        level = row[3] if which == 'half' else row[4]
        if not low <= level <= high:
            failures.append(f'{target}: {which} of the runs by level {level}, '
                            f'the design asks {low} to {high}')
    return failures


def nice_step(peak):
    step = 1
    while peak / step > 5:
        step *= 10 if str(step)[0] == '5' else 2 if str(step)[0] == '1' else 2.5
    return int(step)


def svg(histories, rows, path):
    """Median cash and coins over the levels, the band of the middle 80% of the runs, and where
    the median player reaches each target."""
    levels = len(histories[0])
    width, height, left, right, top, panel, gap = 900, 620, 80, 30, 40, 230, 70
    targets = {t for t, _, _, _ in TARGETS}

    def series(index, q):
        return [quantile([h[i][index] for h in histories], q) for i in range(levels)]

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'font-family="DejaVu Sans, sans-serif" font-size="13">',
             f'<rect width="{width}" height="{height}" fill="#1b2230"/>']
    for p, (index, name, colour, currency) in enumerate([(0, 'Cash', '#3cb46e', 'cash'),
                                                          (1, 'Coins', '#f2b705', 'coins')]):
        y0 = top + p * (panel + gap)
        low, mid, high = series(index, 0.1), series(index, 0.5), series(index, 0.9)
        step = nice_step(max(high))
        peak = step * (int(max(high) / step) + 1)
        x = lambda level: left + (width - left - right) * (level - 1) / (levels - 1)
        y = lambda v: y0 + panel - panel * v / peak
        parts.append(f'<text x="{left}" y="{y0 - 12}" fill="#ffffff" font-size="16" '
                     f'font-weight="bold">{name} earned by each level (median; band: 10% to 90% '
                     f'of the runs)</text>')
        parts.append(f'<rect x="{left}" y="{y0}" width="{width - left - right}" height="{panel}" '
                     f'fill="none" stroke="#5a6270"/>')
        for v in range(0, peak + 1, step):
            parts.append(f'<text x="{left - 8}" y="{y(v) + 4:.1f}" fill="#c0c6d0" '
                         f'text-anchor="end">{v:,}</text>')
        for level in [1] + list(range(20, levels + 1, 20)):
            parts.append(f'<text x="{x(level):.1f}" y="{y0 + panel + 16}" fill="#c0c6d0" '
                         f'text-anchor="middle">{level}</text>')
        band = ' '.join(f'{x(i + 1):.1f},{y(v):.1f}' for i, v in enumerate(high))
        band += ' ' + ' '.join(f'{x(i + 1):.1f},{y(v):.1f}'
                               for i, v in reversed(list(enumerate(low))))
        parts.append(f'<polygon points="{band}" fill="{colour}" fill-opacity="0.25"/>')
        line = ' '.join(f'{x(i + 1):.1f},{y(v):.1f}' for i, v in enumerate(mid))
        parts.append(f'<polyline points="{line}" fill="none" stroke="{colour}" stroke-width="2.5"/>')
        marks = [r for r in rows if r[1] == currency and
                 (r[0] in targets or r[0].split(', ')[-1] in targets)]
        for k, (item, _, price, half, _) in enumerate(sorted(marks, key=lambda r: r[2])):
            px, py = x(min(half, levels)), y(price)
            parts.append(f'<line x1="{left}" x2="{px:.1f}" y1="{py:.1f}" y2="{py:.1f}" '
                         f'stroke="#ffffff" stroke-opacity="0.35" stroke-dasharray="4 4"/>')
            parts.append(f'<circle cx="{px:.1f}" cy="{py:.1f}" r="4" fill="#ffffff"/>')
            parts.append(f'<text x="{px + 10:.1f}" y="{py - 6 - 14 * (k % 2):.1f}" fill="#ffffff">'
                         f'{item.split(", ")[-1]} ({price:,}): level {half}</text>')
    parts.append(f'<text x="{width / 2}" y="{height - 8}" fill="#c0c6d0" text-anchor="middle">'
                 'level completed</text></svg>')
    with open(path, 'w') as f:
        f.write('\n'.join(parts) + '\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--runs', type=int, default=2000, help='players to simulate (default 2000)')
    parser.add_argument('--svg', help='write a plot of cash and coins over the levels here')
    parser.add_argument('--check', action='store_true', help='fail when a target is missed')
    args = parser.parse_args()
    if args.runs < 10:
        parser.error('--runs needs at least 10 players')
    try:
        hands, histories, rows = simulate(args.runs)
    except (DataError, KeyError, TypeError, ValueError) as e:
        print(f'simulate_economy: {e}', file=sys.stderr)
        return 2
    print(f'{args.runs} players, levels 1 to {len(hands)} in order:\n')
    print(table(rows, len(hands) + 1))
    if args.svg:
        svg(histories, rows, args.svg)
    failures = check(rows) if args.check else []
    for failure in failures:
        print('missed: ' + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
