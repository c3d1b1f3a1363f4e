#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The reader writes nothing and calls no one: run it under strace in a private
# Xvfb through start, every entry, the three publisher links and exit, and
# fail if it opens a file for writing (outside /dev and /proc) or a socket
# other than a local one. Links go to a stand-in xdg-open that records them.
#   tests/nowrite.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: nowrite.sh BUILD_DIR}" && pwd)
reader="$build/src/velmora"

. "$(dirname "${BASH_SOURCE[0]}")/sandbox.sh"
SANDBOX_PIDS=reader_pid
sandbox_start

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 1280x800
fc-cache >/dev/null 2>&1 || true # so that font caches are not written by the reader

# A fresh home and runtime folder, so nothing the reader might write hides in caches.
sandbox_home
unset DBUS_SESSION_BUS_ADDRESS

strace -f -qq -o "$work/trace" -e trace=open,openat,openat2,creat,socket,execve "$reader" &
reader_pid=$!

reader_window 30 || { echo "nowrite: no Velmora window"; exit 1; }
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.3; }
click 60 45                      # first contents row
xdotool key --delay 20 --repeat 100 Down
sleep 0.5
click 625 562                    # 软件更新
click 56 563                     # 排毒养生品
click 205 562                    # 排毒养颜品
sleep 1
click 715 562                    # 退出
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$reader_pid" 2>/dev/null; then echo "nowrite: FAIL: the reader did not exit on 退出"; exit 1; fi
wait "$reader_pid" || true
reader_pid=

# Lines of processes that the reader started (the stand-in) do not count.
children=$(awk '$2 ~ /^execve\(/ && NR > 1 {print $1}' "$work/trace" | sort -u)
main=$(head -1 "$work/trace" | awk '{print $1}')
grep -v -E "^($(echo "$children" | grep -v "^$main\$" | paste -sd'|' -))[[:space:]]" "$work/trace" \
    >"$work/own" || true

writes=$(grep -E '(open|openat|openat2|creat)\(' "$work/own" | grep -v ' = -1 ' \
    | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(' \
    | grep -v -E '"(/dev|/proc)/' || true)
sockets=$(grep -E 'socket\(' "$work/own" | grep -v 'AF_UNIX' | grep -v ' = -1 ' || true)
opened=$(wc -l <"$VELMORA_OPENED")

launched=$(grep -E 'execve\("[^"]*dbus-(launch|daemon)"' "$work/trace" || true)

status=0
if [ -n "$launched" ]; then echo "nowrite: FAIL: started a session bus of its own:"; echo "$launched"; status=1; fi
if [ -n "$writes" ]; then echo "nowrite: FAIL: opened for writing:"; echo "$writes"; status=1; fi
if [ -n "$sockets" ]; then echo "nowrite: FAIL: non-local sockets:"; echo "$sockets"; status=1; fi
if [ "$opened" -ne 3 ]; then echo "nowrite: FAIL: $opened addresses handed out, expected 3"; cat "$VELMORA_OPENED"; status=1; fi
echo "nowrite: $(grep -c -E '(open|openat|openat2|creat)\(' "$work/own") opens and $(grep -c 'socket(' "$work/own" || true) sockets traced; addresses handed to the desktop:"
sed 's/^/  /' "$VELMORA_OPENED"
[ $status -eq 0 ] && echo "nowrite: ok: no file opened for writing, no network socket"
exit $status
