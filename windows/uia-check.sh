#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What a Windows screen reader gets from the reader, tried under Wine: the real
# program on Wine's Windows platform in a private Xvfb, read from another
# process by tests/uia_client.cpp through UI Automation. The client's PASS and
# FAIL lines are the checks; its "call failed" and "unimplemented" lines say
# what Wine does not do, with the HRESULT. Where Wine lets the client walk
# below the window, the contents list, the reading pane after entry 9 is
# chosen and the 排毒养生品 link are checked too, the link against a stand-in
# xdg-open as in links-check.sh.
#   windows/uia-check.sh WINE_RUN VELMORA_EXE UIA_CLIENT_EXE SOURCE_DIR HOST
set -euo pipefail
wine_run=${1:?usage: uia-check.sh WINE_RUN VELMORA_EXE UIA_CLIENT_EXE SOURCE_DIR HOST}
exe=${2:?}
client=${3:?}
src=${4:?}
host=${5:?}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
entry=9
. "$here/../tests/sandbox.sh"
SANDBOX_PIDS=app_pid
sandbox_start
fail() { echo "uia-check: FAIL: $*"; exit 1; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The contents rows, and entry 9 as the pane gives it to screen readers (a
# key-point bullet as an ideographic space, an empty indent line as breaks).
sed -n 's/^[0-9]*\t//p' "$src/content/contents.txt" >"$work/rows.txt"
[ "$(wc -l <"$work/rows.txt")" -eq 101 ] || fail "the contents plan has not 101 rows"
python3 - "$src/content/RESOURCE_$entry.txt" "$work/entry.txt" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("gb18030").replace("<br>", "\n") + "\n"
lines = []
for line in text.split("\n"):
    if line and set(line) == {"\u3000"}:
        line = "\n" * len(line)
    else:
        body = line.lstrip("\u3000 ")
        if len(body) > 1 and body[0] in "\u00b7\u2022" and body[1].isspace():
            line = line[:len(line) - len(body)] + "\u3000" + body[1:]
    lines.append(line)
open(sys.argv[2], "w", encoding="utf-8", newline="\n").write("\n".join(lines))
PY

. "$here/../tests/xvfb.sh"
wine_settle "$wine_run"
start_xvfb 1280x800
unset QT_QPA_PLATFORM
"$wine_run" "$exe" &
app_pid=$!
reader_window || fail "no Velmora window"
sleep 1

status=0
timeout 120 "$wine_run" "$client" tree "$(winpath "$work/rows.txt")" "$entry" | tee "$work/tree.txt" || status=1
grep -q '^uia: PASS: the window.s element is a Window' "$work/tree.txt" || fail "the client did not read the window"

if grep -qx 'uia: navigation: yes' "$work/tree.txt"; then
    if ! grep -qx 'uia: chosen: yes' "$work/tree.txt"; then
        # No SelectionItem: the entry is chosen by keys, as a person would.
        xdotool mousemove $((X + 60)) $((Y + 45)) click 1
        sleep 0.5
        xdotool key --delay 50 --repeat $((entry - 1)) Down
        sleep 1
    fi
    timeout 120 "$wine_run" "$client" pane "$(winpath "$work/entry.txt")" || status=1
    timeout 120 "$wine_run" "$client" invoke 排毒养生品 | tee "$work/invoke.txt" || status=1
    if grep -qx 'uia: invoked: yes' "$work/invoke.txt"; then
        want="http://$host/Links/Go.asp?ID=MTM&qq=VelmoraTome1.0.20131129"
        for _ in $(seq 50); do [ -s "$work/opened.txt" ] && break; sleep 0.1; done
        if [ "$(cat "$work/opened.txt")" = "$want" ]; then
            echo "uia-check: PASS: invoking 排毒养生品 opened $want"
        else
            echo "uia-check: FAIL: invoking 排毒养生品 opened '$(cat "$work/opened.txt")', not $want"
            status=1
        fi
    fi
else
    echo "uia-check: Wine's UI Automation went no further than the window (UiaNavigate above)"
    # Wine 8.0's provider thread waits on the reader's GUI thread there and the
    # reader stops answering; said, so a Wine that mends it shows.
    before="$work/before.png"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$before"
    xdotool mousemove $((X + 270)) $((Y + 17)) click 1 # 关于
    sleep 1.5
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$work/after.png"
    changed=$(compare -metric AE "$before" "$work/after.png" null: 2>&1 || true)
    if [ "${changed%% *}" = 0 ]; then
        echo "uia-check: note: after UiaNavigate the reader no longer answers clicks under this Wine"
    else
        echo "uia-check: note: after UiaNavigate the reader still answers clicks"
    fi
fi

kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=
[ "$status" -eq 0 ] || fail "checks failed (above)"
echo "uia-check: every check the client could make passed"
