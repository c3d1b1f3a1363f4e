#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drives the reader by keys with Orca running, and checks what Orca spoke.

Run by tests/orca.sh inside its private session. Starts Orca (debug log) and
the reader, presses keys as a blind reader would, and after each step waits
for Orca's "SPEECH OUTPUT: '...'" lines, then checks them. Every check prints
a PASS or FAIL line; a check known to fail prints XFAIL (with why) and is not
counted as failed, but one that then passes prints XPASS and counts as failed,
so that a fix removes its expectation. The last line counts passes and
failures; the exit status is 1 when any failed."""
import argparse
import os
import re
import subprocess
import sys
import time

ap = argparse.ArgumentParser()
ap.add_argument("--reader", required=True)
ap.add_argument("--work", required=True)
ap.add_argument("--opened", required=True)
ap.add_argument("--pids", required=True)
args = ap.parse_args()

logs = os.path.join(args.work, "logs")
debug_log = os.path.join(logs, "orca-debug.out")
passed = failed = expected_failures = 0

# Checks known to fail, by their text, with the reason (none at present).
EXPECTED_FAILURES: dict[str, str] = {}


def report(ok, what, heard=None):
    global passed, failed, expected_failures
    reason = EXPECTED_FAILURES.get(what)
    if reason is not None:
        if ok:
            failed += 1
            print(f"XPASS {what} ({reason}): remove the expectation", flush=True)
        else:
            expected_failures += 1
            print(f"XFAIL {what} ({reason})", flush=True)
            if heard is not None:
                print("      heard: " + (" | ".join(heard) if heard else "(nothing)"), flush=True)
        return
    if ok:
        passed += 1
    else:
        failed += 1
    print(f"{'PASS' if ok else 'FAIL'}: {what}", flush=True)
    if not ok and heard is not None:
        print("      heard: " + (" | ".join(heard) if heard else "(nothing)"), flush=True)


def tally():
    if expected_failures:
        print(f"{expected_failures} expected failures", flush=True)
    print(f"{passed} passed, {failed} failed", flush=True)


# What Orca handed to speech-dispatcher, after its own punctuation handling
# (where "点号" for a middle dot appears); say-all speaks only through these.
SPOKEN = re.compile(r"SPEECH DISPATCHER: Speaking '(.*)'\s*$")


def plain(ssml):
    # Only ASCII spaces: a line of ideographic spaces must stay what it is.
    return re.sub(r"<[^>]*>", "", ssml).strip(" \t\r\n")


class Log:
    """Orca's debug log, read from where the last step ended."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def spoken_since(self, offset):
        try:
            with open(self.path, "rb") as f:
                f.seek(offset)
                data = f.read()
        except FileNotFoundError:
            return [], offset
        # Only whole lines: Orca may be half-way through one.
        end = data.rfind(b"\n") + 1
        lines = data[:end].decode("utf-8", "replace").splitlines()
        said = [plain(m.group(1)) for m in map(SPOKEN.search, lines) if m]
        said = [t for t in said if t]
        return said, offset + end

    def mark(self):
        _, self.offset = self.spoken_since(self.offset)

    def wait(self, pattern=None, timeout=8.0, quiet=1.2):
        """What Orca spoke since the mark: until pattern is heard (then a
        little more, for what follows it), or until Orca has been quiet for
        `quiet` seconds after speaking, or the timeout."""
        heard, start = [], time.monotonic()
        offset, last = self.offset, None
        found_at = None
        while True:
            said, offset = self.spoken_since(offset)
            now = time.monotonic()
            if said:
                heard += said
                last = now
            text = "\n".join(heard)
            if found_at is None and pattern is not None and re.search(pattern, text):
                found_at = now
            if found_at is not None and now - found_at >= 0.6 and (last is None or now - last >= 0.4):
                break
            if pattern is None and last is not None and now - last >= quiet:
                break
            if now - start >= timeout:
                break
            time.sleep(0.1)
        self.offset = offset
        return heard


log = Log(debug_log)


def xdo(*keys, delay=120):
    subprocess.run(["xdotool", "key", "--delay", str(delay), *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "250", text], check=True)


def step(keys, pattern=None, timeout=8.0, quiet=1.2, typed=None):
    log.mark()
    if typed is not None:
        type_text(typed)
    else:
        xdo(*keys)
    return log.wait(pattern, timeout, quiet)


def joined(heard):
    return "\n".join(heard)


def check(heard, pattern, what):
    ok = re.search(pattern, joined(heard)) is not None
    report(ok, what, heard)
    return ok


def check_not(heard, pattern, what):
    bad = [h for h in heard if re.search(pattern, h)]
    report(not bad, what, bad or None)


everything = []  # all that was heard, for the noise checks at the end


def keep(heard):
    everything.extend(heard)
    return heard


# --- Orca, then the reader --------------------------------------------------
orca = subprocess.Popen(["/usr/bin/orca", "-u", os.path.join(args.work, "orca"),
                         f"--debug-file={debug_log}"],
                        stdout=open(os.path.join(logs, "orca.stdout"), "w"), stderr=subprocess.STDOUT)
with open(args.pids, "w") as f:
    f.write(f"orca {orca.pid}\n")
started = log.wait("屏幕阅读器启用", timeout=40)
if not re.search("屏幕阅读器启用", joined(started)):
    report(False, "Orca starts and speaks Chinese (屏幕阅读器启用)", started)
    tally()
    sys.exit(1)
report(True, "Orca starts and speaks Chinese (屏幕阅读器启用)")
time.sleep(1.5)
log.mark()

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
reader = subprocess.Popen([args.reader], env=env,
                          stdout=open(os.path.join(logs, "reader.log"), "w"), stderr=subprocess.STDOUT)
with open(args.pids, "a") as f:
    f.write(f"reader {reader.pid}\n")


def finish():
    for p in (reader, orca):
        if p.poll() is None:
            p.terminate()
    # Orca wakes for TERM only when an event arrives.
    subprocess.run(["xdotool", "key", "shift"], check=False)
    for p in (reader, orca):
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
    tally()
    sys.exit(1 if failed else 0)


try:
    wid = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Velmora"],
                         check=True, capture_output=True, text=True).stdout.split()[0]
except (subprocess.CalledProcessError, IndexError):
    report(False, "the reader's window appears")
    finish()
# Keys go to the active window, as they would for a user.
subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, timeout=10)

# --- A: the window and the focused control at start --------------------------
heard = keep(log.wait("Velmora", timeout=15, quiet=2.5))
heard += keep(log.wait(None, timeout=3, quiet=1.5))
check(heard, r"Velmora", "start: the window's title is spoken")
check(heard, r"框架|frame", "start: the window is announced as a frame")
check(heard, r"目录|退出|页面", "start: the focused control is spoken")

# --- B: pages by Ctrl+1/2/3, with the focus on a button --------------------
xdo("ctrl+1")
log.wait(None, timeout=3)
heard = keep(step(["ctrl+2"], "人体排毒时间表"))
check(heard, r"人体排毒时间表", "Ctrl+2: the page name 人体排毒时间表 is spoken")
heard = keep(step(["ctrl+3"], "关于"))
check(heard, r"关于", "Ctrl+3: the page name 关于 is spoken")
heard = keep(step(["ctrl+1"], "目录/内容"))
check(heard, r"目录/内容|目录", "Ctrl+1: the page name 目录/内容 is spoken")

# --- C: the contents list ---------------------------------------------------
# F6 goes between the list and the pane; with no entry chosen the list has
# the focus after one press at most.
# F6 from the exit button goes to the list.
heard = keep(step(["F6"], r"列表", timeout=6))
check(heard, r"目录", "list: entering the contents list names it")
first = keep(step(["Down"], r"用排毒缔造健康"))
check(first, r"用排毒缔造健康", "list: the first Down speaks row 1 (用排毒缔造健康)")
check(first, r"第\s*1\s*章", "list: row 1 is said as a heading (第 1 章)")
check_not(first, r"实心方框|■|1\s*点|1\.", "list: the heading's mark and number are not read")
row2 = keep(step(["Down"], r"认识体内的毒素"))
check(row2, r"认识体内的毒素", "list: Down speaks row 2 (认识体内的毒素)")
row8 = []
for _ in range(6):
    row8 = keep(step(["Down"], None, timeout=4, quiet=0.8))
check(row8, r"增强自身排毒功能", "list: Down reaches the heading 增强自身排毒功能")
check(row8, r"第\s*2\s*章", "list: 增强自身排毒功能 is said as a heading (第 2 章)")
check_not(row8, r"实心方框|■|2\s*点", "list: no 实心方框 or 2 点 before 增强自身排毒功能")
# Back to an entry with key points and a cross-reference: row 10, 肠道.
keep(step(["Down"], "皮肤"))
keep(step(["Down"], "肠道"))

# --- D: the entry read by line and by say-all -------------------------------
heard = keep(step(["F6"], r"肠道|正文", timeout=6))
check(heard, r"正文", "pane: F6 to the entry's text names it (正文)")
heard = keep(step(["ctrl+Home"], None, timeout=4))
lines = []
for _ in range(3):
    lines += keep(step(["Down"], None, timeout=4, quiet=0.8))
check(lines, r"[\u4e00-\u9fff]{6,}", "pane: Down reads the entry line by line")
log.mark()
xdo("ctrl+Home")
log.wait(None, timeout=3, quiet=0.8)
say_all = keep(step(["KP_Add"], None, timeout=14, quiet=4))
xdo("Control_L")
log.wait(None, timeout=2, quiet=0.8)
sentences = [h for h in say_all if re.search(r"[\u4e00-\u9fff]{4,}", h)]
report(len(sentences) >= 3, f"pane: say-all reads on through the entry ({len(sentences)} pieces heard)", say_all)

# --- E: a cross-reference, followed -----------------------------------------
keep(step(["ctrl+Home"], None, timeout=3, quiet=0.8))
link = keep(step(["Tab"], r"链接", timeout=6))
check(link, r"链接", "link: Tab selects a cross-reference and Orca says 链接")
target = None
m = re.search(r"链接[:：]\s*([^，,\n]{2,})", joined(link))
if m:
    target = m.group(1).strip()
report(target is not None, f"link: the link's text is spoken with it ({target})", link)
followed = keep(step(["Return"], None, timeout=8, quiet=2))
if target:
    check(followed, re.escape(target[:4]), f"link: Enter opens the entry and its title is spoken ({target})")
check_not(followed[-3:], r"目录|列表", "link: after Enter the focus is not announced on the contents list")
# The keyboard is in the pane: Down reads the new entry's text, it does not open another entry.
# The entry's second line may be an indent line of two ideographic spaces
# (heard as silence, a noise check below): up to three lines.
after = []
for _ in range(3):
    after += keep(step(["Down"], None, timeout=4, quiet=1))
    if re.search(r"[\u4e00-\u9fff]{4,}", joined(after)):
        break
check(after, r"[\u4e00-\u9fff]{4,}", "link: Down after following reads a line of the new entry")
check_not(after, r"列表项|list item", "link: Down after following is not a move in the list")

# --- F: the whole-handbook search -------------------------------------------
heard = keep(step(["ctrl+k"], r"搜索", timeout=6))
check(heard, r"搜索全书|搜索内容", "search: Ctrl+K names the search (搜索全书 / 搜索内容)")
typed = keep(step(None, r"条结果|结果", timeout=10, quiet=2.5, typed="高血压"))
check(typed, r"高\s*血\s*压", "search: the query 高血压 is spoken as typed (each character echoed)")
check(typed, r"\d+\s*(条|个)结果|找到\s*\d+", "search: the result count is spoken")
down = keep(step(["Down"], r"[\u4e00-\u9fff]{3,}", timeout=6))
check(down, r"血压", "search: Down speaks the result under the cursor, with its snippet")
check_not(down, r"括号|【|】", "search: the hit brackets 【】 are not read as punctuation")
opened = keep(step(["Return"], None, timeout=8, quiet=2))
result_title = None
for h in down:
    # A result is named "title：snippet".
    mm = re.match(r"\s*([^：:]{2,}?)[：:]", h)
    if mm and "搜索结果" not in mm.group(1):
        result_title = mm.group(1).strip()
        break
if result_title:
    check(opened, re.escape(result_title[:4]), f"search: Enter opens the entry and its title is spoken ({result_title})")
else:
    report(False, "search: Enter opens the entry and its title is spoken", opened)
check_not(opened, r"^退出", "search: the focus does not pass through 退出")

# --- G: the find bar ---------------------------------------------------------
heard = keep(step(["ctrl+f"], r"查找", timeout=6))
check(heard, r"查找", "find: Ctrl+F names the find bar (查找)")
keep(step(None, r"血压", timeout=6, quiet=1.5, typed="血压"))
hit = keep(step(["Return"], r"第\s*\d+\s*处", timeout=6))
check(hit, r"第\s*\d+\s*处，共\s*\d+\s*处", "find: Enter speaks the hit counter (第 N 处，共 M 处)")
keep(step(["Escape"], None, timeout=4, quiet=1))

# --- H: read-aloud, whatever it does: the status bar's message is heard -------
keep(step(["ctrl+Home"], None, timeout=3, quiet=0.8))
spoken = keep(step(["F5"], r"朗读|语音", timeout=12, quiet=2))
check(spoken, r"朗读|语音", "read-aloud: F5's start or failure is heard (朗读 / 语音)")
keep(step(["Escape"], None, timeout=3, quiet=1))

# --- H2: holding Down in the list --------------------------------------------
# Every event the reader sends Orca while Down is held, per row passed: a
# plain QListWidget sends 5 (focus, selection and state changes).
keep(step(["F6"], r"列表|目录", timeout=6))
with open(debug_log, "rb") as f:
    f.seek(0, 2)
    held_from = f.tell()
subprocess.run(["xdotool", "keydown", "Down"], check=True)
time.sleep(1.5)
subprocess.run(["xdotool", "keyup", "Down"], check=True)
time.sleep(3)
with open(debug_log, "rb") as f:
    f.seek(held_from)
    held = f.read().decode("utf-8", "replace")
queued = re.findall(r"EVENT MANAGER: Queueing (\S+) \[([^|\]]*)\|", held)
rows = sum(1 for kind, role in queued if kind == "object:state-changed:focused" and role.strip() == "list item")
per_row = len(queued) / rows if rows else float("inf")
report(rows >= 3 and per_row <= 5.5,
       f"list: holding Down sends {len(queued)} events for {rows} rows ({per_row:.1f} a row, a plain list 5)")
log.mark()

# --- I: what was heard is content, not punctuation names --------------------
for name, pattern in [("点号 for the key-point bullets", r"点号"),
                      ("波浪号 for ~ in ranges", r"波浪号"),
                      ("实心方框 for the heading mark", r"实心方框"),
                      ("bracket names for 【】", r"实心凸形括号|方头括号")]:
    check_not(everything, pattern, f"noise: no {name}")
check_not(everything, r"^[\s\u3000]+$", "noise: no line heard as silence (only ideographic spaces)")

# What espeak-ng was finally given, after speech-dispatcher's own symbol
# names (its level-5 log): "~" becomes 波浪号 only there.
final = []
sd_log = os.path.join(args.work, "runtime", "speech-dispatcher", "log", "speech-dispatcher.log")
try:
    with open(sd_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.search(r"'symbols\.dic' translated '(.*)' to '(.*)'$", line.rstrip("\n"))
            if m:
                final.append(plain(m.group(2)))
except FileNotFoundError:
    pass
report(bool(final), f"speech-dispatcher's log shows what espeak-ng was given ({len(final)} messages)")
for name, pattern in [("点号", r"点号"), ("波浪号", r"波浪号"), ("实心方框", r"实心方框")]:
    check_not(final, pattern, f"noise: espeak-ng is not given {name}")

finish()
