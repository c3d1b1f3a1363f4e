#!/usr/bin/env python3
"""Writes the characters that only Simplified script uses: each that Unihan
gives a kTraditionalVariant, or OpenCC's STCharacters table a conversion,
none of which is the character itself (处 becomes 處; 干 may stay 干, so it
is not listed).

usage: simplified-only.py OUTPUT UNIHAN_VARIANTS [STCHARACTERS.ocd2 OPENCC_DICT]
UNIHAN_VARIANTS may be plain or .bz2; OPENCC_DICT is opencc_dict, which
reads the binary table."""
import bz2, io, pathlib, subprocess, sys, tempfile

output, unihan = sys.argv[1], sys.argv[2]
only = set()
source = io.TextIOWrapper(bz2.open(unihan), encoding="utf-8") if unihan.endswith(".bz2") else open(unihan, encoding="utf-8")
for line in source:
    fields = line.rstrip("\n").split("\t")
    if len(fields) < 3 or fields[1] != "kTraditionalVariant":
        continue
    char = chr(int(fields[0][2:], 16))
    if char not in {chr(int(v.split("<")[0][2:], 16)) for v in fields[2].split()}:
        only.add(char)
if len(sys.argv) > 4:
    with tempfile.TemporaryDirectory() as work:
        text = pathlib.Path(work) / "STCharacters.txt"
        subprocess.run([sys.argv[4], "-i", sys.argv[3], "-o", str(text), "-f", "ocd2", "-t", "text"], check=True,
                       capture_output=True)
        for line in text.read_text(encoding="utf-8").splitlines():
            char, _, values = line.partition("\t")
            if len(char) == 1 and char not in values.split():
                only.add(char)
if len(only) < 2000:
    sys.exit(f"simplified-only.py: only {len(only)} characters found")
pathlib.Path(output).write_text("".join(sorted(only)) + "\n", encoding="utf-8")
