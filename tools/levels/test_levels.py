#!/usr/bin/env python3
"""Checks on the level generator, run by ctest: it writes exactly the committed table (so the
table is never edited by hand or left stale), it writes the same table twice, a moved, turned
and mirrored copy of a course has the same layout signature, and the checks refuse what the
game refuses, naming the level and the field."""
import copy
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import archetypes  # noqa: E402
import checks  # noqa: E402
import make_courses  # noqa: E402
from layouts import layout_signature  # noqa: E402


class Generator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text = make_courses.table_text()
        cls.levels = json.loads(cls.text)["levels"]

    def test_writes_the_committed_table_and_the_same_one_again(self):
        with open(make_courses.OUT) as f:
            self.assertEqual(f.read(), self.text,
                             "courses.json is not what make_courses.py writes: run it again")
        self.assertEqual(make_courses.table_text(), self.text)

    def test_a_moved_turned_mirrored_copy_has_the_same_layout(self):
        level = self.levels[40]
        moved = copy.deepcopy(level)

        def pose(p):  # mirror x, a quarter turn clockwise, then 30 m east and 12 m south
            x, z = -p["at"][0], p["at"][1]
            p["at"] = [z + 30, -x - 12]
            p["heading"] = -p.get("heading", 0) + 90
        for p in [moved["start"], moved["goal"]] + moved["pieces"]:
            pose(p)
        moved["pieces"].append({"kind": "pickup", "at": [0, 0], "size": [0.8, 0.8, 0.8]})
        self.assertEqual(layout_signature(moved), layout_signature(level))
        moved["pieces"][0]["at"][0] += 0.5
        self.assertNotEqual(layout_signature(moved), layout_signature(level))

    def test_the_checks_refuse_what_the_game_refuses(self):
        cases = [
            (lambda l: l["archetypes"].append("wheelie"), "level 1).archetypes[1]: unknown archetype"),
            (lambda l: l["pieces"].append({"kind": "tree", "at": [0, 0], "size": [1, 1, 1]}),
             "unknown piece kind \"tree\""),
            (lambda l: l["pieces"].append({"kind": "wall", "at": [499, 0], "size": [4, 1, 1]}),
             "off the ground"),
            (lambda l: l["pieces"].append({"kind": "parked", "at": l["goal"]["at"],
                                           "size": [1.8, 1.5, 4.4]}), ".goal: overlaps pieces["),
            (lambda l: l["pieces"].append({"kind": "kerb", "at": l["start"]["at"],
                                           "size": [0.3, 0.15, 4]}), ".start: the largest vehicle"),
        ]
        for change, message in cases:
            level = copy.deepcopy(self.levels[0])
            change(level)
            found = list(checks.problems(level, 1, archetypes.ARCHETYPES))
            self.assertTrue(any(message in m for m in found), (message, found))
        self.assertEqual(list(checks.problems(self.levels[0], 1, archetypes.ARCHETYPES)), [])


if __name__ == "__main__":
    unittest.main()
