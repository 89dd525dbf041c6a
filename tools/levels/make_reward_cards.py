#!/usr/bin/env python3
"""Writes content/prefabs/RewardCards.json, the reward screen of the level-complete panel.

The screen holds one card template per reward kind and a hand for each of the 200 levels: four to
six cards of distinct kinds (a template shows one amount at a time, so a hand never names one
twice), always a cash card and a bomb card, the rest coins, with bigger coin cards and amounts as
the game goes on. The number in a kind's name is only its label; the amount paid is the entry's.
The amounts follow the economy below; after changing them, run tools/economy/simulate_economy.py
to see when a player can afford what.

Run it from anywhere after changing the table: python3 tools/levels/make_reward_cards.py
"""
import json
import math
import os
import random

LEVEL_COUNT = 200
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content', 'prefabs',
                   'RewardCards.json')
ROOT = 'RewardCards'

COINS = ['Coins10', 'Coins50', 'Coins100', 'Coins500', 'Coins1000', 'Coins2000', 'Coins5000']
C4 = ['1C4_Bomb', '2C4_Bomb', '3C4_Bomb', '4C4_Bomb']
SIMPLE = ['1SimpleBomb', '2SimpleBomb', '3SimpleBomb', '4SimpleBomb']
# Kind -> (face label, face colour, what the face shows before a table amount is written, the
# icon of what it pays or None).
KINDS = {'Cash': ('Cash', '#2f9e57', '$0', 'icon_cash'), 'Grenades': ('Grenade', '#8a5a2b', '1', None),
         'Health': ('Health', '#c0392b', '+50', None)}
KINDS.update({k: ('Coins', '#d4a017', '0', 'icon_coin') for k in COINS})
KINDS.update({k: ('C4 Bombs', '#5b3fa8', '0', 'icon_c4') for k in C4})
KINDS.update({k: ('Bombs', '#3a6fd8', '0', 'icon_bomb') for k in SIMPLE})

CARD_SIZE = [170, 240]


def rect(anchored=None, size=None, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    r = {"type": "RectTransform"}
    if anchored: r["anchoredPosition"] = anchored
    if size: r["sizeDelta"] = size
    return r


def text(value, size, color="#ffffff", anchored=None, box=None, stretch=False, bold=True):
    t = {"type": "Text", "text": value, "fontSize": size, "alignment": "MiddleCenter",
         "color": color, "raycastTarget": False}
    if bold: t["fontStyle"] = "Bold"
    return [rect(anchored, box, stretch), t]


def card_template(kind):
    path = f"{ROOT}/Templates/{kind}"
    label, colour, shows, icon = KINDS[kind]
    face = [{"name": "Kind", "components": text(label, 28, anchored=[0, 80], box=[160, 50])},
            {"name": "Value", "components": text(shows, 44, anchored=[0, 10], box=[160, 70])}]
    if icon:
        face.append({"name": "Icon", "components": [
            rect([0, -70], [64, 64]),
            {"type": "Image", "sprite": icon, "raycastTarget": False, "preserveAspect": True}]})
    return {
        "name": kind,
        "components": [
            rect(size=CARD_SIZE),
            {"type": "Card", "blankCard": f"{path}/Blank", "onCard": f"{path}/Face",
             "cardName": kind, "cardvalueTxt": f"{path}/Face/Value:Text"}],
        # The face-down side comes first: locking the hand presses nothing on the first child.
        "children": [
            {"name": "Blank", "components": [
                rect(stretch=True), {"type": "Image", "color": "#1b2230"},
                {"type": "Button", "onClick": [{"target": f"{path}:Card", "operation": "clickCard"}]},
                {"type": "PlayButtonClickSound"}],
             "children": [
                 {"name": "Frame", "components": [
                     rect(size=[CARD_SIZE[0] - 20, CARD_SIZE[1] - 20]),
                     {"type": "Image", "color": "#f2b705", "raycastTarget": False}]},
                 {"name": "Mark", "components": text("?", 110, "#1b2230", stretch=True)}]},
            {"name": "Face", "active": False, "components": [
                rect(stretch=True), {"type": "Image", "color": colour}],
             "children": face}]}


# The economy the hands are made for (tools/economy/simulate_economy.py checks it): a player who
# completes the levels in order and opens what each hand offers can afford the second vehicle
# around level 5, the cheapest bomb pack around level 15, the first coin skin around level 40 and
# every vehicle by level 120. Opens are 1 to 4 of the hand, 2.5 on average, so a card of a hand of
# n is turned over 2.5 / n of the time.
MEAN_OPENS = 2.5


def coins_expected(level):
    """The coins a player should take home from level (zero-based) on average."""
    return 80 + 9 * level


def cash_card(level):
    """The cash card's amount: a small bonus on the level's 1000, growing with the game."""
    return 50 + 10 * (level // 10)


def nice(amount):
    step = 5 if amount < 100 else 10 if amount < 1000 else 50
    return max(step, int(round(amount / step)) * step)


def coin_kinds(amounts):
    """Distinct kinds for the amounts: each the label nearest its amount, in the amounts' order."""
    labels = [int(k[len("Coins"):]) for k in COINS]
    ordered = sorted(amounts)
    picks = []
    for i, amount in enumerate(ordered):
        nearest = min(range(len(labels)), key=lambda j: abs(math.log(labels[j] / amount)))
        picks.append(max(nearest, picks[-1] + 1) if picks else nearest)
    for i in range(len(picks) - 1, -1, -1):
        picks[i] = min(picks[i], len(labels) - len(picks) + i)
        if i + 1 < len(picks): picks[i] = min(picks[i], picks[i + 1] - 1)
    return [(COINS[j], amount) for j, amount in zip(picks, ordered)]


def hand(level, rng):
    size = 4 + level % 3
    scale = 1 + level // 80
    entries = [("Cash", cash_card(level))]
    bomb = rng.choice(C4 if rng.random() < 0.4 else SIMPLE)
    entries.append((bomb, int(bomb[0]) * scale))
    if level % 5 == 4:
        entries.append((rng.choice(["Grenades", "Health"]), 1))
    count = size - len(entries)
    # The coin cards of the hand add up to what the average opens should bring home, shared
    # unevenly so that turning over the right card matters.
    total = coins_expected(level) * size / MEAN_OPENS
    weights = [rng.uniform(0.5, 1.5) * (i + 1) for i in range(count)]
    amounts = [nice(total * w / sum(weights)) for w in weights]
    entries += coin_kinds(amounts)
    rng.shuffle(entries)
    return entries


def level_table():
    rng = random.Random(4606)
    table = []
    for level in range(LEVEL_COUNT):
        entries = hand(level, rng)
        assert len({k for k, _ in entries}) == len(entries), level
        table.append({"levelIndex": level, "howMuchCards": len(entries),
                      "cardsobj": [{"cardsName": k, "cardObj": f"{ROOT}/Templates/{k}", "values": v}
                                   for k, v in entries]})
    return table


def screen():
    return {
        "name": ROOT,
        "components": [
            rect(stretch=True), {"type": "Image", "color": "#0b1018f0"},
            {"type": "MagicCardsHandler", "parentObj": f"{ROOT}/Hand",
             "GameCompleteButton": f"{ROOT}/Done:Button", "CardClickCountText": f"{ROOT}/Count:Text",
             "magicCardsObj": level_table()},
            {"type": "fals"}],
        "children": [
            {"name": "Title", "components": text("Magic Cards", 64, "#f2b705", [0, 330], [900, 100])},
            {"name": "Count", "components": text("You Have 1 Magic Card To Open", 40, "#ffffff",
                                                 [0, 240], [1000, 70])},
            {"name": "Hand", "components": [
                rect([0, 0], [1140, 260]),
                {"type": "HorizontalLayoutGroup", "spacing": 18, "childAlignment": "MiddleCenter"}]},
            {"name": "Done", "components": [
                rect([0, -300], [340, 110]), {"type": "Image", "color": "#2f9e57"},
                # The screen covers the level-complete panel; continuing uncovers its buttons.
                {"type": "Button", "onClick": [{"target": f"{ROOT}:fals", "operation": "hidee"}]},
                {"type": "PlayButtonClickSound"}],
             "children": [{"name": "Label", "components": text("Continue", 40, stretch=True)}]},
            {"name": "Templates", "active": False,
             "components": [rect([0, 0], CARD_SIZE)],
             "children": [card_template(k) for k in KINDS]}]}


def dump(value, indent=0):
    # Anything short stays on one line, so a level's hand reads as a few lines.
    flat = json.dumps(value)
    if len(flat) + indent <= 120 or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = ' ' * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2) for v in value]
        return '[\n' + ',\n'.join(items) + '\n' + ' ' * indent + ']'
    items = [pad + json.dumps(k) + ': ' + dump(v, indent + 2) for k, v in value.items()]
    return '{\n' + ',\n'.join(items) + '\n' + ' ' * indent + '}'


def write():
    with open(OUT, 'w') as f:
        f.write(dump({"objects": [screen()]}) + "\n")


if __name__ == '__main__':
    write()
