#!/usr/bin/env python3
"""Turns the "level seconds" lines the levels test writes into autopilot_times.json, which
make_courses.py reads to set the time limits:

    CURBSIDE_AUTOPILOT_TIMES=/tmp/times.txt ctest --preset release -L levels
    python3 tools/levels/record_times.py /tmp/times.txt
    python3 tools/levels/make_courses.py
"""
import json
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'autopilot_times.json')

times = {}
with open(sys.argv[1]) as f:
    for line in f:
        level, seconds = line.split()
        times[str(int(level))] = round(float(seconds), 2)
with open(OUT, 'w') as f:
    json.dump(dict(sorted(times.items(), key=lambda kv: int(kv[0]))), f, indent=0)
    f.write('\n')
print(len(times), 'autopilot times written to', os.path.normpath(OUT))
