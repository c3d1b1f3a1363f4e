#!/usr/bin/env python3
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
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line.startswith("|"):
            header = None
            print(line)
            continue
        row = cells(line)
        if header is None:
            header = [h.lower() for h in row]
            print(line)
            continue
        ratio_at = next((i for i, h in enumerate(header) if h.startswith("ratio")), None)
        keys = [i for i, h in enumerate(header) if h in KEY_COLUMNS]
        if ratio_at is None or not keys or ratio_at >= len(row) or set(row[0]) <= set("-: "):
            print(line)
            continue
        number = NUMBER.search(row[ratio_at])
        if not number:
            print(line)
            continue
        key = " / ".join(row[i] for i in keys if i < len(row))
        value = float(number.group())
        seen[key] = value
        base = baseline.get(key)
        mark = ""
        if base is not None and value > base + abs(base) * WORSE_BY:
            change = (value - base) / abs(base) * 100 if base else float("inf")
            mark = f" **REGRESSION +{change:.0f} % (was {base:g})**"
            worse.append(f"{key}: {value:g}, was {base:g}")
        print(line + mark)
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
