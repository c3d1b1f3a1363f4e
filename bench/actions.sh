#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The reading actions end to end, from the input to the reading pane's repaint,
# on the real window in a private Xvfb, at QT_SCALE_FACTOR 1 and 2. Prints the
# wall-clock table, then the reader's own processor time for the same timings;
# the conditions of each run (load, sizes) go to stderr.
#   bench/actions.sh BUILD_DIR [REPS]
set -euo pipefail
build=${1:?usage: actions.sh BUILD_DIR [REPS]}
reps=${2:-15}
prog="$build/bench/velmora-actions"
cpu=$(mktemp)

. "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb.sh"
# Room for the window at scale 2 and the floor's bare pane beside it.
start_xvfb 4000x1400
trap 'kill $XVFB_PID 2>/dev/null || true; rm -f "$cpu"' EXIT

echo "Reading actions, input to repaint: median and worst of $reps each, against one 16.7 ms frame"
echo
header=()
for scale in 1 2; do
    QT_SCALE_FACTOR=$scale "$prog" -platform xcb --reps "$reps" --cpu-rows "$cpu" "${header[@]}"
    header=(--no-header)
done
echo
echo "The same timings seen from the reader's main thread: its processor time, and the time it was ready"
echo "to run but waited for a processor (the shared machine's other load); the rest of a timing is the"
echo "thread blocked (the X server, the disk)"
echo
echo "| action | scale | cpu median | cpu worst | waiting median | worst timing: wall, of it waiting |"
echo "|---|---|---|---|---|---|"
cat "$cpu"
