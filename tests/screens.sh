#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Screenshots of every page of the reader for a person to look at: with only
# one CJK font family visible to fontconfig, and at high-dpi scale factors.
#   tests/screens.sh BUILD_DIR OUTDIR
# The reader starts in the locale's script: LC_ALL=zh_TW.UTF-8 or
# zh_HK.UTF-8 shows the Traditional editions.
set -euo pipefail
reader=$(cd "$1" && pwd)/src/velmora
out=${2:?usage: screens.sh BUILD_DIR OUTDIR}
mkdir -p "$out"
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 1800x1400
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT

# A fontconfig set-up that sees only the given font folders.
fonts_only() {
    local name=$1; shift
    mkdir -p "$work/$name"
    {
        echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
        for dir in "$@"; do echo "<dir>$dir</dir>"; done
        echo "<cachedir>$work/$name/cache</cachedir></fontconfig>"
    } >"$work/$name/fonts.conf"
    echo "$work/$name/fonts.conf"
}

shoot() { # NAME SCALE FONTCONFIG_FILE
    local name=$1 scale=$2 fc=$3
    FONTCONFIG_FILE=$fc QT_SCALE_FACTOR=$scale "$reader" >/dev/null 2>&1 &
    local pid=$!
    local wid; wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora' | head -1)
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local s; s=$(awk -v f="$scale" 'BEGIN {print f}')
    at() { awk -v v="$1" -v f="$s" 'BEGIN {printf "%d", v * f}'; }
    # Entry 9, then each page by its tab.
    xdotool mousemove $((X + $(at 60))) $((Y + $(at 205))) click 1; sleep 0.4
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-1-contents.png"
    xdotool mousemove $((X + $(at 170))) $((Y + $(at 17))) click 1; sleep 0.4
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-2-timetable.png"
    xdotool mousemove $((X + $(at 272))) $((Y + $(at 17))) click 1; sleep 0.4
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-3-about.png"
    # The search box with results (by pinyin), then the reading pane's menu.
    xdotool mousemove $((X + $(at 60))) $((Y + $(at 17))) click 1; sleep 0.3
    xdotool key ctrl+k; sleep 0.3; xdotool type --delay 50 heshui; sleep 0.5
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-4-search.png"
    xdotool key Escape; sleep 0.3
    xdotool mousemove $((X + $(at 330))) $((Y + $(at 120))) click 3; sleep 0.5
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-5-menu.png"
    xdotool key Escape; sleep 0.2
    # The search with its result count, then the find bar's counter in the status bar.
    xdotool key ctrl+1 ctrl+k; sleep 0.4
    xdotool type --delay 100 "高血压"; sleep 0.6
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-6-search-count.png"
    xdotool key Return; sleep 0.4
    xdotool key ctrl+f; sleep 0.3
    xdotool type --delay 100 "血压"; xdotool key Return; sleep 0.5
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-7-find.png"
    # The longest entry's sub-heading list, then a link's preview in 皮肤.
    xdotool key Escape; sleep 0.2
    xdotool key ctrl+k; sleep 0.3; xdotool type --delay 100 "常见食物营养指南"; sleep 0.5
    xdotool key Return; sleep 0.4; xdotool key ctrl+Home ctrl+l; sleep 0.5
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-8-outline.png"
    xdotool key Escape; sleep 0.2
    xdotool key ctrl+k; sleep 0.3; xdotool type --delay 100 "皮肤"; sleep 0.5
    xdotool key Return; sleep 0.4; xdotool key ctrl+Home Tab; sleep 1
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-9-link-preview.png"
    # Results found by a heading's initials, marked all the same.
    xdotool key Escape; sleep 0.2; xdotool key ctrl+k; sleep 0.3
    xdotool key ctrl+a; xdotool type --delay 100 gxy; sleep 0.6
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$name-10-search-initials.png"
    echo "$name: ${WIDTH}x${HEIGHT}"
    kill "$pid"; wait "$pid" 2>/dev/null || true
}

wqy=$(fonts_only wqy /usr/share/fonts/truetype/wqy)
shoot wqy 1 "$wqy"
if [ -d /usr/share/fonts/opentype/noto ]; then
    noto=$(fonts_only noto /usr/share/fonts/opentype/noto)
    shoot noto 1 "$noto"
    shoot noto-scale2 2 "$noto"
fi
shoot scale1.5 1.5 "$wqy"
shoot scale2 2 "$wqy"
