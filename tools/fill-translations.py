#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""(Re)fills the program's Taiwan and Hong Kong translations.

    tools/fill-translations.py           rewrite translations/velmora_zh_*.ts
    tools/fill-translations.py --check   exit 1 if they are not what a refill gives

lupdate collects every tr() string and every translatable text of Unit1.ui;
each is then converted as the Traditional editions are: the project's OpenCC
configuration (content/traditional/zh-*.json.in), the reviewed corrections
longest first, the program's own computing words where the region has a
file for them (translations/vocabulary-zh-*.txt), and quotes as Taiwan and
Hong Kong print them. Run it after
adding a string or when the reviewers' corrections change, and commit the
.ts files: they are reviewed text. The build compiles them with lrelease.
"""
import argparse, difflib, os, pathlib, re, shutil, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

root = pathlib.Path(__file__).resolve().parent.parent
trad = root / "content" / "traditional"
SCRIPTS = {"zh-TW": "zh_TW", "zh-HK": "zh_HK"}


def tool(name, env):
    found = os.environ.get(env) or shutil.which(name, path="/usr/lib/qt6/bin:" + os.environ.get("PATH", ""))
    if not found:
        sys.exit(f"fill-translations: {name} not found (Debian: qt6-l10n-tools, opencc)")
    return found


def table(path):
    rows = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            k, v = line.split("\t")
            rows.append((k, v))
    return rows


def replacer(rows):
    """Replaces every key by its value, the longest key first where they overlap."""
    rows = sorted(rows, key=lambda kv: -len(kv[0]))
    if not rows:
        return lambda text: text
    fix = dict(rows)
    pattern = re.compile("|".join(re.escape(k) for k, _ in rows))
    return lambda text: pattern.sub(lambda m: fix[m.group(0)], text)


class Converter:
    """The editions' conversion, as tools/traditional-draft.py does it."""

    def __init__(self, script, work):
        self.opencc = tool("opencc", "OPENCC")
        phrases = work / f"phrases-{script}.txt"
        phrases.write_text("".join(f"{k}\t{v}\n" for k, v in table(trad / f"phrases-{script}.txt"))
                           or "\u3007\t\u3007\n", encoding="utf-8")
        self.config = work / f"{script}.json"
        self.config.write_text((trad / f"{script}.json.in").read_text(encoding="utf-8")
                               .replace("@OPENCC_DATA@", "/usr/share/opencc").replace("@PHRASES@", str(phrases)),
                               encoding="utf-8")
        self.steps = [replacer(table(trad / f"corrections-{script}.txt"))]
        vocabulary = root / "translations" / f"vocabulary-{script}.txt"
        if vocabulary.exists():
            self.steps.append(replacer(table(vocabulary)))

    def convert(self, texts):
        # One run for all: opencc converts line by line, and a line of its
        # own that it leaves alone keeps the texts apart.
        separator = "\n@@velmora@@\n"
        done = subprocess.run([self.opencc, "-c", str(self.config)], input=separator.join(texts).encode(),
                              capture_output=True, check=True)
        results = done.stdout.decode().removesuffix("\n").split(separator) if texts else []
        if len(results) != len(texts):
            sys.exit("fill-translations: opencc changed the separator line")
        return [self.finish(r) for r in results]

    def finish(self, result):
        for step in self.steps:
            result = step(result)
        return result.translate(str.maketrans("“”‘’", "「」『』"))


def fill(ts_path, script, work):
    lupdate = tool("lupdate", "LUPDATE")
    # Paths relative to the source tree, no line numbers: the files change
    # only when a string does.
    subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", "-source-language", "zh_CN",
                    "-target-language", SCRIPTS[script], "-extensions", "cpp,h,ui", "src", "-ts", str(ts_path)],
                   cwd=root, check=True)
    tree = ET.parse(ts_path)
    converter = Converter(script, work)
    messages = list(tree.iter("message"))
    converted = converter.convert([m.find("source").text or "" for m in messages])
    for message, text in zip(messages, converted):
        translation = message.find("translation")
        translation.attrib.pop("type", None)
        forms = translation.findall("numerusform")
        if message.get("numerus") == "yes":
            # Chinese has one plural form: the text goes into each form lupdate made.
            if not forms:
                forms = [ET.SubElement(translation, "numerusform")]
            translation.text = None
            for form in forms:
                form.text = text
        else:
            translation.text = text
    ET.indent(tree, space="    ")
    body = ET.tostring(tree.getroot(), encoding="unicode")
    ts_path.write_text('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + "\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed files, change nothing")
    args = parser.parse_args()
    stale = False
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        for script, locale in SCRIPTS.items():
            committed = root / "translations" / f"velmora_{locale}.ts"
            target = work / committed.name if args.check else committed
            if args.check and committed.exists():
                shutil.copy(committed, target)
            fill(target, script, work)
            if args.check:
                old = committed.read_text(encoding="utf-8").splitlines() if committed.exists() else []
                diff = list(difflib.unified_diff(old, target.read_text(encoding="utf-8").splitlines(),
                                                 str(committed.relative_to(root)), "refilled", lineterm=""))
                if diff:
                    stale = True
                    print("\n".join(diff))
    if stale:
        sys.exit("fill-translations: the translations are stale; run tools/fill-translations.py and commit them")


if __name__ == "__main__":
    main()
