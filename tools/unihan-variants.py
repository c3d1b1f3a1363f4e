#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the search's character fold towards Simplified from Unihan's
variant data: each character with a kSimplifiedVariant other than itself to
the first such, and each kTraditionalVariant of a Simplified character that
has no Simplified variant of its own back to that character. Only characters
of the Basic Multilingual Plane, so that one UTF-16 unit folds to one.

usage: unihan-variants.py UNIHAN_VARIANTS OUTPUT
UNIHAN_VARIANTS may be plain, .bz2 or .zip; OUTPUT has FROM<tab>TO lines."""

import bz2
import io
import sys
import zipfile


def open_unihan(path):
    if path.endswith(".bz2"):
        return io.TextIOWrapper(bz2.open(path), encoding="utf-8")
    if path.endswith(".zip"):
        return io.TextIOWrapper(zipfile.ZipFile(path).open("Unihan_Variants.txt"), encoding="utf-8")
    return open(path, encoding="utf-8")


def code(field):
    return int(field.split("<")[0][2:], 16)


simplified, traditional = {}, {}
with open_unihan(sys.argv[1]) as unihan:
    for line in unihan:
        if line.startswith("#") or "\t" not in line:
            continue
        cp, field, values = line.rstrip("\n").split("\t", 2)
        if field == "kSimplifiedVariant":
            simplified[code(cp)] = [code(v) for v in values.split()]
        elif field == "kTraditionalVariant":
            traditional[code(cp)] = [code(v) for v in values.split()]

fold = {}
for cp, values in simplified.items():
    others = [v for v in values if v != cp]
    if others:
        fold[cp] = others[0]
for cp, values in traditional.items():
    for v in values:
        if v != cp and v not in simplified and v not in fold:
            fold[v] = cp
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for cp in sorted(fold):
        if cp < 0x10000 and fold[cp] < 0x10000 and not 0xD800 <= cp < 0xE000:
            out.write(f"{chr(cp)}\t{chr(fold[cp])}\n")
