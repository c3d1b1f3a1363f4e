# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the runs of the real program from outside (tests/nowrite.sh,
# tests/atspi.sh, windows/links-check.sh). sandbox_start makes $work, removed
# at exit, with a stand-in xdg-open first on PATH that records each address it
# is given in $VELMORA_OPENED (its path written into the stand-in, so that it
# holds wherever the call comes from: Wine's browser bridge too);
# sandbox_home gives a fresh home and runtime folder. At exit the processes
# whose ids are in the variables named in SANDBOX_PIDS, and Xvfb, are stopped
# (and waited for, with SANDBOX_WAIT=1).
sandbox_start() {
    work=$(mktemp -d)
    trap sandbox_cleanup EXIT
    mkdir "$work/bin"
    export VELMORA_OPENED="$work/opened.txt"
    : >"$VELMORA_OPENED"
    cat >"$work/bin/xdg-open" <<STAND_IN
#!/bin/sh
printf '%s\n' "\$1" >>"$VELMORA_OPENED"
STAND_IN
    chmod +x "$work/bin/xdg-open"
    export PATH="$work/bin:$PATH"
}

sandbox_home() {
    mkdir "$work/home"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

sandbox_cleanup() {
    local name
    for name in ${SANDBOX_PIDS:-} XVFB_PID; do
        if [ -n "${!name:-}" ]; then kill "${!name}" 2>/dev/null || true; fi
    done
    if [ "${SANDBOX_WAIT:-}" = 1 ]; then wait 2>/dev/null || true; fi
    rm -rf "$work"
}
