#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A screen reader's view of the running reader, through AT-SPI from outside.

Started by tests/atspi.sh with the reader already on screen. Every check
prints one PASS or FAIL line; the last line counts them. Keys go to the
reader's window with xdotool, as a person would type them.
"""

import argparse
import re
import subprocess
import sys
import time
import unicodedata
import xml.etree.ElementTree as ET

import pyatspi
from gi.repository import GLib

results = []


def report(ok, what, detail=""):
    results.append(ok)
    line = f"atspi: {'PASS' if ok else 'FAIL'}: {what}"
    if detail:
        line += f" ({detail})"
    print(line, flush=True)
    return ok


def pump(seconds):
    """Lets AT-SPI events arrive for a while."""
    end = time.monotonic() + seconds
    ctx = GLib.MainContext.default()
    while time.monotonic() < end:
        while ctx.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(predicate, timeout=8.0):
    """Polls until predicate() is true or the time is up; returns its last value."""
    end = time.monotonic() + timeout
    value = None
    while True:
        try:
            value = predicate()
        except Exception:  # the tree may be changing under us
            value = None
        if value or time.monotonic() >= end:
            return value
        pump(0.1)


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, timeout=10)
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True, timeout=20)
    pump(0.3)


def click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=10)
    pump(0.3)


def walk(node, out):
    out.append(node)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, out)
    return out


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def find(app, role, name, prefix=False):
    for node in walk(app, []):
        if node.getRoleName() == role and (node.name.startswith(name) if prefix else node.name == name):
            return node
    return None


def centre(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def text_of(node):
    t = node.queryText()
    return t.getText(0, -1)


def shown_entry(tool, number):
    out = subprocess.run([tool, "show", str(number)], check=True, capture_output=True, timeout=20).stdout
    return out.decode("utf-8").replace("\r\n", "\n")


def heard(text):
    """The entry as the pane gives it to screen readers: the same offsets, a
    key-point bullet as an ideographic space, an empty indent line as line breaks."""
    lines = []
    for line in text.split("\n"):
        if line and set(line) == {"\u3000"}:
            line = "\n" * len(line)
        else:
            body = line.lstrip("\u3000 ")
            if len(body) > 1 and body[0] in "\u00b7\u2022" and body[1].isspace():
                line = line[:len(line) - len(body)] + "\u3000" + body[1:]
        lines.append(line)
    return "\n".join(lines)


def sub_headings(text):
    """Offsets and texts of the lines the pane sets as sub-headings: two
    ideographic spaces, then a short line without final punctuation."""
    found, offset = [], 0
    lines = text.split("\n")
    chapter = bool(re.match(r"第[一二三四五六七八九十]+章", lines[0]))
    for number, line in enumerate(lines):
        rest = line[2:]
        if (number > 0 and not chapter and line.startswith("\u3000\u3000") and rest and not rest[0].isspace()
                and not rest.startswith("\u00b7 ") and len(rest) <= 14
                and not unicodedata.category(rest[-1]).startswith("P")):
            found.append((offset, rest))
        offset += len(line) + 1
    return found


class Events:
    """Collects events of some kinds from one process."""

    def __init__(self, kinds):
        self.seen = []
        self.kinds = kinds
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            name = event.source.name
            role = event.source.getRoleName()
        except Exception:
            name, role = "?", "?"
        self.seen.append((event.type, role, name, event.detail1, event.detail2, event.source))

    def clear(self):
        pump(0.2)
        self.seen.clear()

    def close(self):
        for kind in self.kinds:
            pyatspi.Registry.deregisterEventListener(self.on_event, kind)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--contents", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--opened", required=True)
    parser.add_argument("--ui", required=True)
    args = parser.parse_args()
    # The reading pane's first text, as the built window definition declares it.
    declared = ET.parse(args.ui).getroot().find(".//widget[@name='Memo1']/property[@name='plainText']/string").text

    rows = []
    with open(args.contents, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            row = line.rstrip("\n").split("\t", 1)[1]
            # A heading row is named by its title, without the mark and number.
            heading = re.match(r"■(\d+)[.．、]\s*(.*)", row)
            rows.append(heading.group(2) if heading else row)

    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: next((desktop.getChildAtIndex(i) for i in range(desktop.childCount)
                                 if desktop.getChildAtIndex(i).name == "velmora"), None), 30)
    if not report(app is not None, "the reader is on the accessibility bus"):
        return
    events = Events(["object:text-changed", "object:text-caret-moved", "object:property-change:accessible-name",
                     "object:state-changed", "window", "focus"])

    # Every control by role and name, as a screen reader would announce it.
    expected = [("push button", "退出"), ("push button", "软件更新"), ("page tab list", None),
                ("page tab", "目录/内容"), ("page tab", "人体排毒时间表"), ("page tab", "关于"),
                ("list", "目录"), ("text", "正文"), ("text", "人体排毒时间表正文"), ("label", "网站"),
                ("label", "说明"), ("label", "快捷键"), ("link", "排毒养生品"), ("link", "排毒养颜品"),
                ("status bar", "状态栏")]
    nodes = walk(app, [])
    present = {(n.getRoleName(), n.name) for n in nodes}
    roles = {n.getRoleName() for n in nodes}
    for role, name in expected:
        ok = role in roles if name is None else (role, name) in present
        report(ok, f"{role} “{name}” is exposed" if name else f"{role} is exposed")
    interactive = {"push button", "page tab", "list", "text", "link", "label", "status bar", "check box",
                   "radio button", "combo box", "menu item", "page tab list"}
    unnamed = [f"{n.getRoleName()}" for n in nodes
               if n.getRoleName() in interactive and showing(n) and not n.name.strip()]
    report(not unnamed, "every control on screen has a name", ", ".join(unnamed))

    # The contents list: 101 rows in order, each where the list shows it.
    contents = find(app, "list", "目录")
    items = [contents.getChildAtIndex(i) for i in range(contents.childCount)]
    report(len(items) == 101, "the contents list has 101 rows", f"{len(items)}")
    names = [i.name for i in items]
    report(names == rows, "rows carry the plan's titles in order",
           next((f"row {k + 1}: {a!r} != {b!r}" for k, (a, b) in enumerate(zip(names, rows)) if a != b), ""))
    report(all(i.getRoleName() == "list item" and i.getIndexInParent() == k for k, i in enumerate(items)),
           "each row is a list item that knows its position")
    tops = []
    for item in items[:10]:
        e = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        tops.append((e.y, e.height))
    steps = {b[0] - a[0] for a, b in zip(tops, tops[1:])}
    report(steps == {20} and all(h == 20 for _, h in tops), "visible rows are on screen 20 pixels apart",
           f"tops {[t for t, _ in tops]}")

    # The reading pane's text through the Text interface, and its caret.
    # Named with the entry it shows: 正文：title.
    pane = find(app, "text", "正文", prefix=True)
    intro = text_of(pane)
    report(intro == declared, "the reading pane's text is readable, exactly as declared", intro[:20])
    x, y = centre(pane)
    click(x, y)
    wait_for(lambda: states(pane).contains(pyatspi.STATE_FOCUSED), 5)
    events.clear()
    keys(args.window, "ctrl+Home", "Right", "Right", "Right")
    caret = pane.queryText().caretOffset
    moved = [e for e in events.seen if e[0] == "object:text-caret-moved" and e[2].startswith("正文")]
    report(caret == 3 and moved and moved[-1][3] == 3, "the caret follows the arrow keys",
           f"caret {caret}, events {[e[3] for e in moved]}")
    # Lines as laid out on screen, as the Text interface reports them.
    _, _, first_end = pane.queryText().getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
    keys(args.window, "End")
    caret = pane.queryText().caretOffset
    report(caret in (first_end - 1, first_end) and caret > 3, "End puts the caret at the end of the line",
           f"{caret}, line ends at {first_end}")
    keys(args.window, "Down", "Home")
    # The end of a wrapped line is also the start of the next one, so Down may
    # land one line further; the caret must start a line past the first.
    caret = pane.queryText().caretOffset
    _, line_start, _ = pane.queryText().getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
    report(caret == line_start and caret >= first_end, "Down and Home reach the start of a later line",
           f"caret {caret}, line starts at {line_start}")
    keys(args.window, "ctrl+End")
    report(pane.queryText().caretOffset == pane.queryText().characterCount, "Ctrl+End reaches the end",
           f"{pane.queryText().caretOffset} of {pane.queryText().characterCount}")

    # A new entry is announced: the pane's text changes where the client sees it.
    keys(args.window, "F6")  # to the contents list
    wait_for(lambda: states(contents).contains(pyatspi.STATE_FOCUSED), 5)
    events.clear()
    keys(args.window, "Down", "Down")
    wanted = heard(shown_entry(args.tool, 2))
    got = wait_for(lambda: text_of(pane) == wanted, 5)
    changes = [e for e in events.seen if e[0].startswith("object:text-changed") and e[2].startswith("正文")]
    report(bool(changes), "changing the entry is announced as a text change of 正文",
           f"{len(changes)} events: {sorted({e[0] for e in changes})}")
    report(bool(got), "the pane then reads entry 2 exactly, as heard", text_of(pane)[:12])
    selected = [i for i in items if i.getState().contains(pyatspi.STATE_SELECTED)]
    report([s.name for s in selected] == [rows[1]], "the chosen row is the selected one",
           ", ".join(s.name for s in selected))

    # The search popup and its results, made when first opened.
    keys(args.window, "ctrl+k")
    # A panel of the window: Orca drops the events of a frame that is never active.
    popup = wait_for(lambda: find(app, "panel", "搜索全书"), 5)
    field = find(app, "text", "搜索内容")
    results_list = find(app, "list", "搜索结果")
    report(all((popup, field, results_list)), "Ctrl+K brings the search: panel, field and result list")
    report(bool(wait_for(lambda: showing(popup) and states(field).contains(pyatspi.STATE_FOCUSED), 5)),
           "the search shows with focus in its field")
    try:
        field.queryEditableText().setTextContents("皮肤")
        typed = True
    except NotImplementedError:
        typed = False
    report(typed and text_of(field) == "皮肤", "the client types the query through EditableText")
    first = wait_for(lambda: results_list.childCount > 0 and results_list.getChildAtIndex(0).name, 5)
    report(bool(first) and first.startswith("皮肤"), "results are listed, the entry 皮肤 first",
           (first or "").split("\n")[0])
    report(results_list.childCount > 3, "several results are reachable", f"{results_list.childCount}")
    # The count above the results: how many results and how many hits, as
    # a notification a screen reader speaks when it shows.
    def count_shown():
        node = next((n for n in walk(popup, []) if n.getRoleName() == "notification" and showing(n)), None)
        return node if node is not None and re.fullmatch(r"\d+ 条结果，共 \d+ 处", node.name) else None
    count = wait_for(count_shown, 5)
    numbers = [int(n) for n in re.findall(r"\d+", count.name)] if count else []
    report(bool(numbers) and numbers[0] == results_list.childCount and numbers[1] >= numbers[0],
           "the count names the results listed and their hits", count.name if count else "no count shown")
    unnamed = [n.getRoleName() for n in walk(popup, [])
               if n.getRoleName() in interactive and showing(n) and not n.name.strip()]
    report(not unnamed, "every control of the search on screen has a name", ", ".join(unnamed))
    keys(args.window, "Return")
    report(bool(wait_for(lambda: not showing(popup) and text_of(pane) == heard(shown_entry(args.tool, 9)), 5)),
           "Enter opens the result in the reading pane")

    # The reading pane's context menu, from the keyboard alone. A menu is a
    # window of its own that the application does not list among its
    # children; a screen reader learns of it from the event when it shows.
    click(*centre(pane))
    events.clear()
    keys(args.window, "Menu")

    def menu_items():
        for kind, role, _, shown, _, source in reversed(events.seen):
            if kind == "object:state-changed:showing" and role == "popup menu" and shown == 1:
                return [source.getChildAtIndex(i).name for i in range(source.childCount)]
        return None

    entries = wait_for(menu_items, 5) or []
    report("朗读" in entries and "停止朗读" in entries and "朗读语音" in entries,
           "the Menu key opens the pane's menu with the reading commands", "、".join(e for e in entries if e))
    keys(args.window, "Escape")

    # Where am I: the pane is named with the entry and its section, and the
    # entry's row is selected and on screen in the contents list.
    report("皮肤" in pane.name and "增强自身排毒功能" in pane.name, "the pane's name carries the entry and its section",
           pane.name)
    row = items[8]
    report(row.getState().contains(pyatspi.STATE_SELECTED) and row.getState().contains(pyatspi.STATE_SHOWING),
           "the search result's row is selected and showing in the contents list")

    # The outline: Alt+Down to the next sub-heading, Ctrl+L for the list of them.
    headings = sub_headings(shown_entry(args.tool, 9))
    click(*centre(pane))
    wait_for(lambda: states(pane).contains(pyatspi.STATE_FOCUSED), 5)
    keys(args.window, "ctrl+Home", "alt+Down")
    caret = pane.queryText().caretOffset
    report(len(headings) > 2 and caret == headings[0][0], "Alt+Down puts the caret on the first sub-heading",
           f"caret {caret}, sub-headings at {[h[0] for h in headings[:3]]}")
    keys(args.window, "alt+Down", "alt+Down", "alt+Up")
    report(pane.queryText().caretOffset == headings[1][0], "Alt+Down and Alt+Up step through the sub-headings",
           f"{pane.queryText().caretOffset}")
    events.clear()
    keys(args.window, "ctrl+l")
    panel = wait_for(lambda: find(app, "panel", "本条小标题"), 5)
    outline = find(app, "list", "小标题列表")
    report(bool(panel and outline and showing(panel)), "Ctrl+L shows the sub-heading list as a panel of the window")
    if outline:
        listed = [outline.getChildAtIndex(i).name for i in range(outline.childCount)]
        report(listed == [h[1] for h in headings], "the list names every sub-heading in order", "、".join(listed))
        report(bool(wait_for(lambda: states(outline).contains(pyatspi.STATE_FOCUSED), 5)),
               "the list has the focus, its description says the entry", outline.description)
        report(outline.getChildAtIndex(1).getState().contains(pyatspi.STATE_SELECTED),
               "the sub-heading the caret is under is the chosen row")
        keys(args.window, "Down", "Return")
        report(bool(wait_for(lambda: not showing(panel) and states(pane).contains(pyatspi.STATE_FOCUSED), 5))
               and pane.queryText().caretOffset == headings[2][0],
               "arrow and Enter take the caret to that sub-heading, back in the pane",
               f"caret {pane.queryText().caretOffset}, wanted {headings[2][0]}")
        keys(args.window, "ctrl+l")
        wait_for(lambda: showing(panel), 5)
        keys(args.window, "Escape")
        report(bool(wait_for(lambda: not showing(panel) and states(pane).contains(pyatspi.STATE_FOCUSED), 5))
               and pane.queryText().caretOffset == headings[2][0], "Esc closes the list and leaves the caret")

    # A link's preview: Tab selects the link, its description says where it
    # goes, and a tooltip with the target's title and key points shows.
    keys(args.window, "ctrl+Home", "Tab")
    described = wait_for(lambda: "晒太阳要适度：" in pane.description and pane.description, 5) or pane.description
    report(described.startswith("链接：晒太阳要适度") and "晒太阳要适度：" in described,
           "a selected link's description names its target and key points", described[:60])
    tip = wait_for(lambda: next((n for n in walk(app, []) if n.getRoleName() == "tool tip" and showing(n)), None), 5)
    report(tip is not None and tip.name == "晒太阳要适度" and "春秋季" in tip.description,
           "Tab to a link shows its preview as a tooltip", f"{tip.name if tip else None}")
    keys(args.window, "Escape")
    report(bool(wait_for(lambda: tip is not None and not showing(tip), 5))
           and states(pane).contains(pyatspi.STATE_FOCUSED), "Esc closes the preview, the focus stays in the pane")
    start, end = pane.queryText().getSelection(0)
    ext = pane.queryText().getCharacterExtents((start + end) // 2, pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(ext[0] + ext[2] // 2), str(ext[1] + ext[3] // 2)],
                   check=True, timeout=10)
    report(bool(wait_for(lambda: tip is not None and showing(tip), 5)), "resting the pointer on the link shows it too")
    # Into the pane's left margin, where no text is.
    box = pane.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + 4), str(ext[1] + ext[3] // 2)], check=True, timeout=10)
    report(bool(wait_for(lambda: tip is not None and not showing(tip), 5)), "moving the pointer away closes it")

    # The link labels: links with an action that opens the address.
    for name, mark in (("排毒养生品", "ID=MTM"), ("排毒养颜品", "ID=MTQ")):
        link = find(app, "link", name)
        action = link.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        report(action.nActions >= 1, f"link “{name}” offers an action", ", ".join(names))
        action.doAction(0)

        def opened():
            with open(args.opened, encoding="utf-8") as f:
                return [line for line in f if mark in line]

        hits = wait_for(opened, 10)
        report(bool(hits), f"invoking “{name}” opens its address", (hits or ["nothing opened"])[0].strip())

    events.close()


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a broken step is a failure, not a crash without a count
        report(False, "the client ran to the end", f"{type(e).__name__}: {e}")
    passed = sum(1 for r in results if r)
    failed = len(results) - passed
    print(f"atspi: {passed} passed, {failed} failed")
    sys.exit(0 if failed == 0 and passed > 0 else 1)
