#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the characters that only Simplified script uses: each that Unihan
gives a kTraditionalVariant, or OpenCC's STCharacters table a conversion,
none of which is the character itself (处 becomes 處; 干 may stay 干, so it
is not listed). A region's variants table takes out the forms that region
writes (Taiwan's 床 for 牀, Hong Kong's 温 for 溫).

usage: simplified-only.py OUTPUT UNIHAN_VARIANTS [--opencc-dict opencc_dict
       --characters STCharacters.ocd2 [--variants TWVariants.ocd2]]
UNIHAN_VARIANTS may be plain or .bz2; opencc_dict reads OpenCC's binary tables."""
import argparse, bz2, io, pathlib, subprocess, sys, tempfile

parser = argparse.ArgumentParser()
parser.add_argument("output")
parser.add_argument("unihan")
parser.add_argument("--opencc-dict")
parser.add_argument("--characters")
parser.add_argument("--variants")
# The region's reviewed tables: what their right-hand side prints is the
# region's own form (Hong Kong writes 霉 in 黃曲霉毒素).
parser.add_argument("--reviewed", nargs="*", default=[])
args = parser.parse_args()


def opencc_table(path):
    with tempfile.TemporaryDirectory() as work:
        text = pathlib.Path(work) / "table.txt"
        subprocess.run([args.opencc_dict, "-i", path, "-o", str(text), "-f", "ocd2", "-t", "text"], check=True,
                       capture_output=True)
        for line in text.read_text(encoding="utf-8").splitlines():
            key, _, values = line.partition("\t")
            yield key, values.split()


only = set()
unihan = args.unihan
source = io.TextIOWrapper(bz2.open(unihan), encoding="utf-8") if unihan.endswith(".bz2") else open(unihan, encoding="utf-8")
for line in source:
    fields = line.rstrip("\n").split("\t")
    if len(fields) < 3 or fields[1] != "kTraditionalVariant":
        continue
    char = chr(int(fields[0][2:], 16))
    if char not in {chr(int(v.split("<")[0][2:], 16)) for v in fields[2].split()}:
        only.add(char)
if args.opencc_dict and args.characters:
    only |= {key for key, values in opencc_table(args.characters) if len(key) == 1 and key not in values}
if args.opencc_dict and args.variants:
    only -= {v for _, values in opencc_table(args.variants) for v in values}
for path in args.reviewed:
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            only -= set(line.split("\t")[1])
if len(only) < 2000:
    sys.exit(f"simplified-only.py: only {len(only)} characters found")
pathlib.Path(args.output).write_text("".join(sorted(only)) + "\n", encoding="utf-8")
