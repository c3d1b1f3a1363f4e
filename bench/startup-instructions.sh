#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Instructions from exec to the first paint, reader against floor, counted by
# callgrind under a private Xvfb: a figure the shared machine's load cannot
# move. One row per CJK font set-up (only WenQuanYi Micro Hei, only Noto Sans
# CJK, both) and scale factor.
#   bench/startup-instructions.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: startup-instructions.sh BUILD_DIR}" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb.sh"
start_xvfb 1800x1400
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/fonts.sh"

count() { # PROGRAM FONTCONFIG SCALE -> instructions
    FONTCONFIG_FILE=$2 QT_SCALE_FACTOR=$3 valgrind --tool=callgrind --callgrind-out-file="$work/out" "$1" \
        >/dev/null 2>"$work/log" || true
    awk '/^summary:/ {print $2}' "$work/out"
}

wqy=/usr/share/fonts/truetype/wqy
noto=/usr/share/fonts/opentype/noto
setups=("wqy:$(fonts_only wqy $wqy)")
if [ -d $noto ]; then
    setups+=("noto:$(fonts_only noto $noto)" "both:$(fonts_only both $wqy $noto)")
fi
echo "| fonts | scale | reader | floor | ratio | goal |"
echo "|---|---|---|---|---|---|"
for setup in "${setups[@]}"; do
    name=${setup%%:*} fc=${setup#*:}
    for scale in 1 2; do
        r=$(count "$build/bench/velmora-startup-probe" "$fc" $scale)
        f=$(count "$build/bench/velmora-floor-probe" "$fc" $scale)
        awk -v n="$name" -v s="$scale" -v r="$r" -v f="$f" \
            'BEGIN {printf "| %s | %s | %.0f M | %.0f M | %.2f | <= 1.2 |\n", n, s, r / 1e6, f / 1e6, r / f}'
    done
done
