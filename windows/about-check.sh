#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The About page under Wine in a Chinese locale, on Wine's Windows platform
# in a private Xvfb, where the installed CJK face is listed by its Chinese
# name (文泉驿微米黑): the window's face must still map onto it, so the key
# list fits its label (tst_reading's layout check, on that platform); the
# real program's About page is photographed into SHOT_DIR for a person to
# look at. The locale is compiled once into a private LOCPATH in the cache.
#   windows/about-check.sh WINE_RUN TST_READING_EXE VELMORA_EXE SHOT_DIR
set -euo pipefail
wine_run=${1:?usage: about-check.sh WINE_RUN TST_READING_EXE VELMORA_EXE SHOT_DIR}
tst=${2:?}
exe=${3:?}
shots=${4:?}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
locales="${XDG_CACHE_HOME:-$HOME/.cache}/velmora/locales"
mkdir -p "$shots"
fail() { echo "about-check: FAIL: $*"; exit 1; }

cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

if [ ! -f "$locales/zh_CN.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$locales"
    localedef --no-archive -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" || fail "localedef zh_CN"
fi
export LOCPATH="$locales" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

. "$here/../tests/xvfb.sh"
wine_settle "$wine_run"
start_xvfb 1280x800
export QT_QPA_PLATFORM=windows
"$wine_run" "$tst" layoutUnchanged || fail "the About page's key list does not fit in zh_CN (above)"

unset QT_QPA_PLATFORM
"$wine_run" "$exe" &
app_pid=$!
reader_window || fail "no Velmora window"
sleep 1
xdotool mousemove $((X + 270)) $((Y + 17)) click 1 # 关于
sleep 1.5
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$shots/about-zh_CN.png"
echo "about-check: screenshot $shots/about-zh_CN.png"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=
echo "about-check: under zh_CN the key list fits the About page"
