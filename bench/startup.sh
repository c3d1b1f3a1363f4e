#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up time and memory of the reader against a bare Qt window of the same
# shape (the floor) and against that window carrying every text of the
# reader's first frame (the physical floor), all three launched in turn under
# a private Xvfb, for each CJK font set-up (only WenQuanYi Micro Hei, only Noto
# Sans CJK, both) at scale 1 and 2. Prints a Markdown table of medians, ratios
# and goals.
#   bench/startup.sh BUILD_DIR [RUNS]
#
# All run as their first-paint probes (the same start-up as the programs,
# see startup-probe.cpp and floor.cpp) with VELMORA_PROBE_STAY set:
# they keep running and print the time their first frame was painted.
set -euo pipefail
build=$(cd "${1:?usage: startup.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-3}
reader="$build/bench/velmora-startup-probe"
floor="$build/bench/velmora-floor-probe"
physical="$build/bench/velmora-physical-floor-probe"
# Every build holds the Traditional editions.
traditional=true

. "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb.sh"
start_xvfb 1800x1400
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
# The reader refuses an unasked-for session bus; the floor gets the same.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}

. "$(dirname "${BASH_SOURCE[0]}")/fonts.sh"

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# Starts PROGRAM under FONTCONFIG and SCALE; sets pid, mapped_ms (exec to the
# first window mapped, seen by xev on the root window) and paint_ms (exec to
# the end of the first frame, as the probe prints it).
launch() {
    local prog=$1 fc=$2 scale=$3 line start stamp
    coproc XEV { exec stdbuf -oL xev -root -event substructure; }
    sleep 0.3 # let xev select its events before the program starts
    start=$(date +%s%N)
    FONTCONFIG_FILE=$fc QT_SCALE_FACTOR=$scale VELMORA_PROBE_STAY=1 "$prog" >"$work/out" 2>/dev/null &
    pid=$!
    mapped_ms=
    while read -r -t 20 line <&"${XEV[0]}"; do
        if [[ $line == MapNotify* ]]; then mapped_ms=$(ms_since "$start"); break; fi
    done
    kill "$XEV_PID" 2>/dev/null || true
    wait "$XEV_PID" 2>/dev/null || true
    for _ in $(seq 200); do
        stamp=$(awk '/^first-paint / {print $2}' "$work/out")
        [ -n "$stamp" ] && break
        sleep 0.05
    done
    if [ -z "$mapped_ms" ] || [ -z "$stamp" ]; then
        echo "startup.sh: $prog did not map or paint under $fc at scale $scale" >&2
        exit 1
    fi
    paint_ms=$(((stamp - start) / 1000000))
}

# Uses the reader as a person would: every entry chosen (the first row
# clicked, then Down 100 times), a whole-handbook search typed and its first
# result opened, then Taiwan script where the build has it.
exercise() {
    local scale=$1 wid
    wid=$(xdotool search --sync --onlyvisible --name '^Velmora' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xdotool mousemove $((X + 60 * scale)) $((Y + 45 * scale)) click 1
    xdotool key --delay 15 --repeat 100 Down
    sleep 0.3
    xdotool key ctrl+k
    sleep 0.3
    xdotool type --delay 40 'gaoxueya'
    sleep 0.3
    xdotool key Return
    if $traditional; then
        sleep 0.3
        xdotool key ctrl+shift+t
    fi
    sleep 1
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

wqy=/usr/share/fonts/truetype/wqy
noto=/usr/share/fonts/opentype/noto
setups=()
[ -d $wqy ] && setups+=("only WenQuanYi Micro Hei:$(fonts_only wqy $wqy)")
[ -d $noto ] && setups+=("only Noto Sans CJK:$(fonts_only noto $noto)")
[ -d $wqy ] && [ -d $noto ] && setups+=("both:$(fonts_only both $wqy $noto)")

used="every entry, a search and its result"
$traditional && used+=", Taiwan script"
echo "Start-up and memory, reader against the floor and the physical floor, $runs interleaved runs each (medians)"
echo
echo "| fonts | scale | measure | reader | floor | physical floor | ratio / difference | ratio to physical floor | goal |"
echo "|---|---|---|---|---|---|---|---|---|"
for setup in "${setups[@]}"; do
    name=${setup%%:*} fc=${setup#*:}
    for scale in 1 2; do
        r_map=() f_map=() r_paint=() f_paint=() r_rss=() f_rss=() r_used=() p_map=() p_paint=() p_rss=()
        for i in $(seq "$runs"); do
            # Rotate which goes first, so a drift in the machine's load falls
            # on all three.
            case $((i % 3)) in
                1) order=(reader floor physical) ;;
                2) order=(floor physical reader) ;;
                0) order=(physical reader floor) ;;
            esac
            for which in "${order[@]}"; do
                prog=${!which}
                launch "$prog" "$fc" "$scale"
                sleep 1
                rss=$(rss_kb "$pid")
                case $which in
                    reader)
                        r_map+=("$mapped_ms") r_paint+=("$paint_ms") r_rss+=("$rss")
                        exercise "$scale"
                        r_used+=("$(rss_kb "$pid")") ;;
                    floor) f_map+=("$mapped_ms") f_paint+=("$paint_ms") f_rss+=("$rss") ;;
                    physical) p_map+=("$mapped_ms") p_paint+=("$paint_ms") p_rss+=("$rss") ;;
                esac
                kill "$pid"; wait "$pid" 2>/dev/null || true
            done
        done
        rm=$(printf '%s\n' "${r_map[@]}" | median) fm=$(printf '%s\n' "${f_map[@]}" | median)
        rp=$(printf '%s\n' "${r_paint[@]}" | median) fp=$(printf '%s\n' "${f_paint[@]}" | median)
        rr=$(printf '%s\n' "${r_rss[@]}" | median) fr=$(printf '%s\n' "${f_rss[@]}" | median)
        ru=$(printf '%s\n' "${r_used[@]}" | median)
        pm=$(printf '%s\n' "${p_map[@]}" | median) pp=$(printf '%s\n' "${p_paint[@]}" | median)
        pr=$(printf '%s\n' "${p_rss[@]}" | median)
        awk -v n="$name" -v s="$scale" -v rm="$rm" -v fm="$fm" -v rp="$rp" -v fp="$fp" \
            -v rr="$rr" -v fr="$fr" -v ru="$ru" -v used="$used" -v pm="$pm" -v pp="$pp" -v pr="$pr" 'BEGIN {
            row = "| " n " | " s " | "
            printf "%sstart to window mapped | %d ms | %d ms | %d ms | %.2f | %.2f | <= 1.2 %s |\n", row, rm, fm, pm, rm / fm, rm / pm, rm <= 1.2 * fm ? "met" : "missed"
            printf "%sstart to first paint | %d ms | %d ms | %d ms | %.2f | %.2f | <= 1.2 %s |\n", row, rp, fp, pp, rp / fp, rp / pp, rp <= 1.2 * fp ? "met" : "missed"
            printf "%sresident memory 1 s after mapping | %.1f MB | %.1f MB | %.1f MB | %+.1f MB | %+.1f MB | <= +10 MB %s |\n", row, rr / 1024, fr / 1024, pr / 1024, (rr - fr) / 1024, (rr - pr) / 1024, rr - fr <= 10240 ? "met" : "missed"
            printf "%sresident memory after %s | %.1f MB | %.1f MB | — | %+.1f MB | — | <= +15 MB %s |\n", row, used, ru / 1024, fr / 1024, (ru - fr) / 1024, ru - fr <= 15360 ? "met" : "missed"
        }'
    done
done
