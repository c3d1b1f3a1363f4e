#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows edition's start-up under Wine against the same floor program,
# cross-built: interleaved runs under a private Xvfb, one Wine server kept
# running for both so neither pays for starting it. Prints medians and ratios.
#   bench/startup-wine.sh WINDOWS_BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: startup-wine.sh WINDOWS_BUILD_DIR [RUNS]}" && pwd)
runs=${2:-7}
run="$build/wine-run"
[ -x "$run" ] && [ -f "$build/velmora.exe" ] && [ -f "$build/velmora-floor.exe" ] ||
    { echo "startup-wine: no Windows build in $build (./dev.sh windows makes one)" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb.sh"
start_xvfb 1280x800
export WINEPREFIX="$build/wineprefix"
cleanup() {
    [ -n "${XEV_PID:-}" ] && kill "$XEV_PID" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
wineserver -p 2>/dev/null || true # persistent; already running is fine
"$run" cmd /c exit >/dev/null 2>&1 || true # makes the prefix the first time

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

# Milliseconds from exec to the first window mapped on the screen; leaves the
# Windows process's pid in $pid.
launch() {
    local exe=$1 line
    coproc XEV { exec stdbuf -oL xev -root -event substructure; }
    sleep 0.3
    local start; start=$(date +%s%N)
    "$run" "$build/$exe" >/dev/null 2>&1 &
    launcher=$!
    while read -r -t 60 line <&"${XEV[0]}"; do
        [[ $line == MapNotify* ]] && break
    done
    mapped_ms=$((($(date +%s%N) - start) / 1000000))
    kill "$XEV_PID" 2>/dev/null || true
    wait "$XEV_PID" 2>/dev/null || true
    pid=$(pgrep -n -f "$exe" || true)
}

stop() {
    local exe=$1
    pkill -f "$exe" 2>/dev/null || true
    for _ in $(seq 100); do pgrep -f "$exe" >/dev/null || break; sleep 0.05; done
    wait "$launcher" 2>/dev/null || true
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# One unmeasured start of each, so the first measured run does not pay for
# cold DLL pages.
for exe in velmora.exe velmora-floor.exe; do launch "$exe"; sleep 1; stop "$exe"; done

declare -a r_ms f_ms r_rss f_rss
for _ in $(seq "$runs"); do
    for exe in velmora.exe velmora-floor.exe; do
        launch "$exe"
        sleep 1
        rss=$(rss_kb "$pid")
        if [ "$exe" = velmora.exe ]; then r_ms+=("$mapped_ms"); r_rss+=("$rss"); else f_ms+=("$mapped_ms"); f_rss+=("$rss"); fi
        stop "$exe"
    done
done

rm=$(printf '%s\n' "${r_ms[@]}" | median); fm=$(printf '%s\n' "${f_ms[@]}" | median)
rr=$(printf '%s\n' "${r_rss[@]}" | median); fr=$(printf '%s\n' "${f_rss[@]}" | median)
echo "Windows edition under Wine, reader against floor, $runs interleaved runs each (medians)"
echo
echo "| measure | reader | floor | ratio / difference | goal |"
echo "|---|---|---|---|---|"
awk -v a="$rm" -v b="$fm" 'BEGIN {printf "| Wine: start to window mapped | %d ms | %d ms | %.2f | <= 1.2 %s |\n", a, b, a / b, a / b <= 1.2 ? "met" : "missed"}'
awk -v a="$rr" -v b="$fr" 'BEGIN {d = (a - b) / 1024; printf "| Wine: resident memory 1 s after mapping | %.1f MB | %.1f MB | %+.1f MB | <= +10 MB %s |\n", a / 1024, b / 1024, d, d <= 10 ? "met" : "missed"}'
