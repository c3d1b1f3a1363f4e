# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the scripts that drive the real window: starts a private Xvfb
# on a free display, exports DISPLAY and sets XVFB_PID. Usage: start_xvfb WxH
start_xvfb() {
    local size=$1 n
    for n in $(seq 70 99); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "could not start Xvfb on :$n" >&2
    return 1
}

# Waits up to SECONDS (60 unless given) for the reader's window on $DISPLAY;
# sets wid and, from its geometry, X, Y, WIDTH and HEIGHT.
reader_window() {
    wid=$(timeout "${1:-60}" xdotool search --sync --onlyvisible --name '^Velmora' | head -1) || true
    [ -n "$wid" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# A Wine check before this one may have left the prefix's server up, tied to
# a display that is gone: wait for it to end. Usage: wine_settle WINE_RUN
wine_settle() {
    WINEPREFIX=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$1") wineserver -w || true
}
