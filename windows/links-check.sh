#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end on Wine: the real program under the Windows platform plugin in a
# private Xvfb; each publisher link is clicked and must reach Wine's browser
# bridge (ShellExecute, then xdg-open) with its exact address, recorded by a
# stand-in xdg-open first on PATH. 退出 must end the program.
#   windows/links-check.sh WINE_RUN VELMORA_EXE HOST
set -euo pipefail
wine_run=${1:?usage: links-check.sh WINE_RUN VELMORA_EXE HOST}
exe=${2:?}
host=${3:?}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../tests/sandbox.sh"
SANDBOX_PIDS=app_pid
sandbox_start

. "$here/../tests/xvfb.sh"
start_xvfb 1280x800
unset QT_QPA_PLATFORM
"$wine_run" "$exe" &
app_pid=$!

reader_window || { echo "links-check: FAIL: no Velmora window"; exit 1; }
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.5; }

expect=("http://$host/?qq=VelmoraTome1.0.20131129"
        "http://$host/Links/Go.asp?ID=MTM&qq=VelmoraTome1.0.20131129"
        "http://$host/Links/Go.asp?ID=MTQ&qq=VelmoraTome1.0.20131129")
click 625 562 # 软件更新
click 56 563  # 排毒养生品
click 205 562 # 排毒养颜品
for _ in $(seq 100); do
    [ "$(wc -l <"$work/opened.txt")" -ge 3 ] && break
    sleep 0.1
done
if ! diff -u <(printf '%s\n' "${expect[@]}") "$work/opened.txt"; then
    echo "links-check: FAIL: the addresses that reached xdg-open differ (above)"
    exit 1
fi

click 715 562 # 退出
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "links-check: FAIL: the program did not exit on 退出"
    exit 1
fi
wait "$app_pid"
app_pid=
echo "links-check: the three addresses reached xdg-open through Wine's browser bridge; 退出 ended the program"
