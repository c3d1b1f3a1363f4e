#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes deb822 source entries for the archives this machine's apt already
uses: every enabled deb entry of the given suite family, with the deb-src type
only. Reads one-line (.list) and deb822 (.sources) files.
  deb-src-sources.py CODENAME FILE...   (entries on standard output)"""
import re
import sys


def one_line_entries(text):
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line.startswith("deb "):
            continue
        m = re.match(r"deb\s+(?:\[([^\]]*)\]\s+)?(\S+)\s+(\S+)\s*(.*)$", line)
        if not m:
            continue
        options = dict(o.split("=", 1) for o in (m.group(1) or "").split() if "=" in o)
        fields = {"URIs": m.group(2), "Suites": m.group(3), "Components": m.group(4)}
        if "signed-by" in options:
            fields["Signed-By"] = options["signed-by"]
        yield fields


def deb822_entries(text):
    # Stanzas are separated by blank lines; a field continues on lines that
    # start with white space (an inline key in Signed-By, for one).
    for stanza in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in stanza.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and key:
                fields[key] += "\n" + line
                continue
            if ":" in line:
                key, value = line.split(":", 1)
                key = key.strip()
                fields[key] = value.strip()
        if "deb" not in fields.get("Types", "").split():
            continue
        if fields.get("Enabled", "yes").lower() == "no":
            continue
        yield fields


def main():
    codename, paths = sys.argv[1], sys.argv[2:]
    out = []
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            continue
        entries = deb822_entries(text) if path.endswith(".sources") else one_line_entries(text)
        for fields in entries:
            # Other archives on the machine (a vendor's tools) have no
            # sources of this release; asking them would only fail.
            suites = [s for s in fields.get("Suites", "").split()
                      if s == codename or s.startswith(codename + "-")]
            if not suites or not fields.get("URIs"):
                continue
            lines = ["Types: deb-src", "URIs: " + fields["URIs"], "Suites: " + " ".join(suites),
                     "Components: " + fields.get("Components", "")]
            if "Signed-By" in fields:
                lines.append("Signed-By: " + fields["Signed-By"])
            out.append("\n".join(lines))
    if not out:
        sys.exit(f"no deb entry for {codename} in " + (" ".join(paths) or "(no files)"))
    print("\n\n".join(out))


if __name__ == "__main__":
    main()
