#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drafts the Traditional editions with Debian's opencc command, for review.

    tools/traditional-draft.py zh-TW|zh-HK OUT_DIR

Writes OUT_DIR/RESOURCE_N.txt (UTF-8, one line per <br> line), contents.txt
and window.txt (the window definition's texts), converted by the project's
configuration and then the reviewed corrections, quotes as Taiwan and Hong
Kong print them. A reviewer's aid; the build makes the editions itself.
"""
import pathlib, re, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

root = pathlib.Path(__file__).resolve().parent.parent
script, out = sys.argv[1], pathlib.Path(sys.argv[2])
trad = root / "content" / "traditional"


def table(path):
    rows = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            k, v = line.split("\t")
            rows.append((k, v))
    return rows


work = pathlib.Path(tempfile.mkdtemp())
phrases = work / "phrases.txt"
phrases.write_text("".join(f"{k}\t{v}\n" for k, v in table(trad / f"phrases-{script}.txt")) or "\u3007\t\u3007\n",
                   encoding="utf-8")
config = work / "config.json"
config.write_text((trad / f"{script}.json.in").read_text(encoding="utf-8")
                  .replace("@OPENCC_DATA@", "/usr/share/opencc").replace("@PHRASES@", str(phrases)),
                  encoding="utf-8")
corrections = sorted(table(trad / f"corrections-{script}.txt"), key=lambda kv: -len(kv[0]))
pattern = re.compile("|".join(re.escape(k) for k, _ in corrections)) if corrections else None
fix = dict(corrections)


def convert(text):
    done = subprocess.run(["opencc", "-c", str(config)], input=text.encode(), capture_output=True, check=True)
    result = done.stdout.decode()
    if pattern:
        result = pattern.sub(lambda m: fix[m.group(0)], result)
    return result.translate(str.maketrans("“”‘’", "「」『』"))


out.mkdir(parents=True, exist_ok=True)
for n in range(1, 102):
    text = (root / "content" / f"RESOURCE_{n}.txt").read_bytes().decode("gb18030").replace("<br>", "\n")
    (out / f"RESOURCE_{n}.txt").write_text(convert(text), encoding="utf-8")
(out / "contents.txt").write_text(convert((root / "content" / "contents.txt").read_text(encoding="utf-8")),
                                  encoding="utf-8")
strings = [s.text for s in ET.parse(root / "src" / "window" / "form" / "Unit1.ui").iter("string")
           if s.text and s.get("notr") != "true" and re.search("[\u4e00-\u9fff]", s.text)]
(out / "window.txt").write_text(convert("\n\n".join(strings)), encoding="utf-8")
