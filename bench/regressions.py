#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Passes the benchmarks' tables through and marks every ratio more than 10 %
worse than the recorded one, so a regression shows at a glance.

    ./dev.sh bench | bench/regressions.py bench/baseline.tsv
    ... | bench/regressions.py --record bench/baseline.tsv   (writes this run's ratios)

A table row is recognised by its header: the row's key is its "measure",
"action", "fonts" and "scale" cells, its figure the first number in the
"ratio" cell (a ratio, or a difference such as "+4.8 MB"). Larger is worse.
"""
import re
import sys

KEY_COLUMNS = ("measure", "action", "fonts", "scale")
NUMBER = re.compile(r"[-+]?\d+(?:\.\d+)?")
WORSE_BY = 0.10


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def read_baseline(path):
    baseline = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    key, value = line.rstrip("\n").split("\t")
                    baseline[key] = float(value)
    except FileNotFoundError:
        pass
    return baseline


def main(argv):
    record = "--record" in argv
    paths = [a for a in argv if a != "--record"]
    if len(paths) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    path = paths[0]
    baseline = read_baseline(path)
    header = None
    seen = {}
    worse = []
    previous_was_text = True
    held = None  # a row after other output: a new header if a separator follows

    def data_row(line):
        row = cells(line)
        ratio_at = next((i for i, h in enumerate(header) if h.startswith("ratio")), None) if header else None
        keys = [i for i, h in enumerate(header) if h in KEY_COLUMNS] if header else []
        number = NUMBER.search(row[ratio_at]) if ratio_at is not None and ratio_at < len(row) else None
        if not keys or not number:
            return line
        key = " / ".join(row[i] for i in keys if i < len(row))
        value = float(number.group())
        seen[key] = value
        base = baseline.get(key)
        if base is not None and value > base + abs(base) * WORSE_BY:
            change = (value - base) / abs(base) * 100 if base else float("inf")
            worse.append(f"{key}: {value:g}, was {base:g}")
            return line + f" **REGRESSION +{change:.0f} % (was {base:g})**"
        return line

    for line in sys.stdin:
        line = line.rstrip("\n")
        is_row = line.startswith("|")
        is_separator = is_row and set(line) <= set("|-: ")
        if held is not None:
            if is_separator:
                header = [h.lower() for h in cells(held)]
                print(held)
            else:
                print(data_row(held))
            held = None
        if not is_row or is_separator:
            print(line)
        elif header is None or previous_was_text:
            held = line  # decided by the next line
        else:
            print(data_row(line))
        previous_was_text = not is_row
        sys.stdout.flush()
    if held is not None:
        print(data_row(held))
    print()
    if record:
        with open(path, "w", encoding="utf-8") as f:
            f.write("# ratios recorded from one ./dev.sh bench run; larger is worse\n")
            for key, value in seen.items():
                f.write(f"{key}\t{value:g}\n")
        print(f"recorded {len(seen)} ratios in {path}")
    elif not baseline:
        print(f"no recorded ratios in {path} (record them with --record)")
    elif worse:
        print(f"REGRESSIONS: {len(worse)} ratios more than 10 % worse than {path}:")
        for w in worse:
            print(f"  {w}")
    else:
        print(f"no ratio more than 10 % worse than {path} ({len(seen)} compared)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
