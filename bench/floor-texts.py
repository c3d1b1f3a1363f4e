#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the texts of the reader's first frame, read from the window
definition as built (the contents rows are in it by then), as a C++ header for
the physical floor: the tab captions, the 101 rows, the introduction in the
reading pane, the buttons, the link labels and the status text, each with the
pixel size the form's style sheet gives it.

    floor-texts.py BUILT_UNIT1_UI OUTPUT_HEADER
"""
import re
import sys
import xml.etree.ElementTree as ET


def text_of(widget, name="text", attribute=False):
    tag = "attribute" if attribute else "property"
    for prop in widget.findall(tag):
        if prop.get("name") == name:
            return prop.findtext("string", default="")
    return None


def literal(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return 'QStringLiteral("%s")' % escaped


def main(source, output):
    root = ET.parse(source).getroot()
    form = root.find("widget")
    widgets = {w.get("name"): w for w in form.iter("widget")}

    def required(name):
        if name not in widgets:
            sys.exit("floor-texts.py: %s has no %s" % (source, name))
        return widgets[name]

    # Sizes: the rule for the whole form, then each control's own.
    sheet = text_of(form, "styleSheet") or ""
    sizes = {}
    for selectors, body in re.findall(r"([^{}]+)\{([^}]*)\}", sheet):
        size = re.search(r"font-size:\s*(\d+)px", body)
        if not size:
            continue
        for selector in selectors.split(","):
            selector = selector.strip()
            if selector == "#Form1 *" or selector == "#Form1":
                sizes.setdefault("*", int(size.group(1)))
            elif re.fullmatch(r"#\w+", selector):
                sizes[selector[1:]] = int(size.group(1))
    if "*" not in sizes:
        sys.exit("floor-texts.py: no font size for the whole form in %s" % source)

    def size(name):
        return sizes.get(name, sizes["*"])

    tabs = [text_of(page, "title", attribute=True) for page in required("PageControl1").findall("widget")]
    rows = [text_of(item) for item in required("ListBox1").findall("item")]
    lines = [
        "// Written by bench/floor-texts.py from the built Unit1.ui; do not edit.",
        "#pragma once",
        "#include <QString>",
        "#include <QStringList>",
        "namespace floortexts {",
        "inline constexpr int formSize = %d;" % sizes["*"],
        "inline constexpr int paneSize = %d;" % size("Memo1"),
        "inline constexpr int listSize = %d;" % size("ListBox1"),
        "inline const QStringList tabs = {%s};" % ", ".join(literal(t) for t in tabs),
        "inline const QStringList rows = {%s};" % ",\n    ".join(literal(r) for r in rows),
        "inline const QString introduction = %s;" % literal(text_of(required("Memo1"), "plainText")),
        "struct Text { QString text; int x, y, width, height, pixelSize; };",
    ]

    def placed(name, prop="text"):
        w = required(name)
        rect = w.find("property[@name='geometry']/rect")
        x, y, width, height = (int(rect.findtext(k)) for k in ("x", "y", "width", "height"))
        return "{%s, %d, %d, %d, %d, %d}" % (literal(text_of(w, prop)), x, y, width, height, size(name))

    lines.append("inline const Text buttons[] = {%s, %s};" % (placed("Button1"), placed("Button2")))
    lines.append("inline const Text labels[] = {%s, %s, %s};"
                 % (placed("Label1"), placed("Label3"), placed("StatusBar1", "panelText")))
    lines.append("} // namespace floortexts")
    if len(rows) != 101:
        sys.exit("floor-texts.py: %d contents rows in %s, not 101" % (len(rows), source))
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
