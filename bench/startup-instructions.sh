#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Instructions from exec to the first paint, reader against both floors,
# counted by callgrind under a private Xvfb: a figure the shared machine's load
# cannot move. The floor is a bare window of the reader's shape; the physical
# floor is that window carrying every text of the reader's first frame, which
# the reader cannot draw for less. One row per font set-up (the system's own
# fonts, only WenQuanYi Micro Hei, only Noto Sans CJK, both) and scale factor.
#   bench/startup-instructions.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: startup-instructions.sh BUILD_DIR}" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb.sh"
start_xvfb 1800x1400
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/fonts.sh"

count() { # PROGRAM FONTCONFIG SCALE -> instructions (FONTCONFIG "system": the machine's own)
    local fc=()
    [ "$2" = system ] || fc=(FONTCONFIG_FILE="$2")
    env "${fc[@]}" QT_SCALE_FACTOR=$3 valgrind --tool=callgrind --callgrind-out-file="$work/out" "$1" \
        >/dev/null 2>"$work/log" || true
    awk '/^summary:/ {print $2}' "$work/out"
    # VELMORA_CALLGRIND_DIR keeps every profile for callgrind_annotate.
    if [ -n "${VELMORA_CALLGRIND_DIR:-}" ]; then
        mkdir -p "$VELMORA_CALLGRIND_DIR"
        cp "$work/out" "$VELMORA_CALLGRIND_DIR/$(basename "$1")-$name-$3.callgrind"
    fi
}

wqy=/usr/share/fonts/truetype/wqy
noto=/usr/share/fonts/opentype/noto
setups=("system:system" "wqy:$(fonts_only wqy $wqy)")
if [ -d $noto ]; then
    setups+=("noto:$(fonts_only noto $noto)" "both:$(fonts_only both $wqy $noto)")
fi
echo "| fonts | scale | reader | floor | physical floor | ratio to floor | ratio to physical floor | goal |"
echo "|---|---|---|---|---|---|---|---|"
for setup in "${setups[@]}"; do
    name=${setup%%:*} fc=${setup#*:}
    for scale in 1 2; do
        r=$(count "$build/bench/velmora-startup-probe" "$fc" $scale)
        f=$(count "$build/bench/velmora-floor-probe" "$fc" $scale)
        p=$(count "$build/bench/velmora-physical-floor-probe" "$fc" $scale)
        awk -v n="$name" -v s="$scale" -v r="$r" -v f="$f" -v p="$p" 'BEGIN {
            printf "| %s | %s | %.1f M | %.1f M | %.1f M | %.2f | %.2f | <= 1.05 to physical floor %s |\n",
                n, s, r / 1e6, f / 1e6, p / 1e6, r / f, r / p, r <= 1.05 * p ? "met" : "missed"
        }'
    done
done
