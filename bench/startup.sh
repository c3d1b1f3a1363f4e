#!/usr/bin/env bash
# Start-up time and memory of the reader against a bare Qt window (the floor),
# launched alternately under a private Xvfb. Prints medians and ratios.
#   bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: startup.sh BUILD_DIR [RUNS]}
runs=${2:-7}
reader="$build/src/velmora"
floor="$build/bench/velmora-floor"

. "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb.sh"
start_xvfb 1280x800
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

# Milliseconds from exec to the first window mapped on the screen, measured
# with xev watching the root window.
launch() {
    local prog=$1 line
    coproc XEV { exec stdbuf -oL xev -root -event substructure; }
    sleep 0.3 # let xev select its events before the program starts
    local start; start=$(date +%s%N)
    "$prog" >/dev/null 2>&1 &
    pid=$!
    while read -r -t 20 line <&"${XEV[0]}"; do
        [[ $line == MapNotify* ]] && break
    done
    mapped_ms=$((($(date +%s%N) - start) / 1000000))
    kill "$XEV_PID" 2>/dev/null || true
    wait "$XEV_PID" 2>/dev/null || true
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

declare -a r_ms f_ms r_rss f_rss r_all
for i in $(seq "$runs"); do
    for which in reader floor; do
        if [ "$which" = reader ]; then prog=$reader; else prog=$floor; fi
        launch "$prog"
        sleep 1
        rss=$(rss_kb "$pid")
        if [ "$which" = reader ]; then
            r_ms+=("$mapped_ms"); r_rss+=("$rss")
            # Choose every entry once: click the first row, then Down 100 times.
            wid=$(xdotool search --sync --onlyvisible --name '^Velmora' | head -1)
            eval "$(xdotool getwindowgeometry --shell "$wid")"
            xdotool mousemove $((X + 60)) $((Y + 45)) click 1
            xdotool key --delay 15 --repeat 100 Down
            sleep 0.5
            r_all+=("$(rss_kb "$pid")")
        else
            f_ms+=("$mapped_ms"); f_rss+=("$rss")
        fi
        kill "$pid"; wait "$pid" 2>/dev/null || true
    done
done

rm=$(printf '%s\n' "${r_ms[@]}" | median); fm=$(printf '%s\n' "${f_ms[@]}" | median)
rr=$(printf '%s\n' "${r_rss[@]}" | median); fr=$(printf '%s\n' "${f_rss[@]}" | median)
ra=$(printf '%s\n' "${r_all[@]}" | median)
echo "Start-up and memory, reader against floor, $runs interleaved runs each (medians)"
echo
echo "| measure | reader | floor | ratio / difference | goal |"
echo "|---|---|---|---|---|"
awk -v a="$rm" -v b="$fm" 'BEGIN {printf "| start to window mapped | %d ms | %d ms | %.2f | <= 1.2 |\n", a, b, a / b}'
awk -v a="$rr" -v b="$fr" 'BEGIN {printf "| resident memory 1 s after mapping | %.1f MB | %.1f MB | %+.1f MB | <= +10 MB |\n", a / 1024, b / 1024, (a - b) / 1024}'
awk -v a="$ra" -v b="$fr" 'BEGIN {printf "| resident memory after all 101 entries | %.1f MB | %.1f MB | %+.1f MB | <= +10 MB |\n", a / 1024, b / 1024, (a - b) / 1024}'
