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

# The slowest drive of a level sets its time: every vehicle and keyboard play must fit the limit.
times, unfinished = {}, set()
with open(sys.argv[1]) as f:
    for line in f:
        level, seconds = line.split()
        key = str(int(level))
        if seconds == 'unfinished':
            unfinished.add(key)
        else:
            times[key] = max(times.get(key, 0), round(float(seconds), 2))
for key in unfinished:
    times.pop(key, None)
with open(OUT, 'w') as f:
    json.dump(dict(sorted(times.items(), key=lambda kv: int(kv[0]))), f, indent=0)
    f.write('\n')
print(len(times), 'autopilot times written to', os.path.normpath(OUT))

# A level the autopilot did not finish even with the measuring run's room tries its next layout.
if '--unsolved' in sys.argv:
    unsolved_file = os.path.join(os.path.dirname(OUT), 'unsolved.json')
    skipped = {}
    if os.path.exists(unsolved_file):
        with open(unsolved_file) as f:
            skipped = json.load(f)
    count = int(sys.argv[sys.argv.index('--unsolved') + 1])
    for n in range(21, count + 1):
        if str(n) not in times:
            skipped[str(n)] = int(skipped.get(str(n), 0)) + 1
    with open(unsolved_file, 'w') as f:
        json.dump(dict(sorted(skipped.items(), key=lambda kv: int(kv[0]))), f, indent=0)
        f.write('\n')
    print(len(skipped), 'levels start further along their layouts:', os.path.normpath(unsolved_file))
