#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The screenshots the README and the AppStream metadata show, made from the
# built program, so they are taken again after every visible change:
#   tools/screenshots.sh [BUILD_DIR]   (default: build)
# writes resources/screenshot.png (the entry 皮肤) and
# resources/screenshot-search.png (the search finding 高血压 by its pinyin).
# Under Xvfb with WenQuanYi Micro Hei and DejaVu Sans (for the tone marks
# WenQuanYi lacks) as the only fonts, scale 1 and the Simplified edition, so
# the same program gives the same pictures; the PNGs carry no date, so an
# unchanged program leaves the files as they are.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
reader=$(cd "${1:-build}" && pwd)/src/velmora
[ -x "$reader" ] || { echo "no program at $reader: build it first (./dev.sh test)" >&2; exit 1; }
query=${VELMORA_SCREENSHOT_QUERY:-gaoxueya}
wqy=/usr/share/fonts/truetype/wqy dejavu=/usr/share/fonts/truetype/dejavu
[ -d "$wqy" ] || { echo "WenQuanYi Micro Hei is missing (Debian: fonts-wqy-microhei)" >&2; exit 1; }
[ -d "$dejavu" ] || { echo "DejaVu is missing (Debian: fonts-dejavu-core)" >&2; exit 1; }
work=$(mktemp -d)
. "$here/tests/xvfb.sh"
start_xvfb 1024x768
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$wqy</dir><dir>$dejavu</dir><cachedir>$work/fc-cache</cachedir></fontconfig>
EOF

# No user settings and no desktop theme: the program's own look.
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work" XDG_RUNTIME_DIR="$work" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    FONTCONFIG_FILE="$work/fonts.conf" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_ACCESSIBILITY=0 \
    "$reader" >"$work/reader.log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora' | head -n1)
[ -n "$wid" ] || { echo "the window did not appear:" >&2; cat "$work/reader.log" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"

shot() {
    # -strip: no date or other chunk that changes from one run to the next.
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -strip "$work/shot.png"
    mv "$work/shot.png" "$1"
    echo "$1: ${WIDTH}x${HEIGHT}"
}

# The entry 皮肤, the ninth row, chosen by its row in the contents.
xdotool mousemove $((X + 60)) $((Y + 205)) click 1
sleep 0.8
shot "$here/resources/screenshot.png"
# The search box, finding the texts by their pinyin.
xdotool key ctrl+k
sleep 0.4
xdotool type --delay 80 "$query"
sleep 1
shot "$here/resources/screenshot-search.png"
