#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The reader with a real screen reader: Orca speaking Chinese (zh_CN.UTF-8)
# through speech-dispatcher and espeak-ng, no sound card, in a private session
# (Xvfb, session bus, openbox, the AT-SPI bus). tests/orca_walk.py drives the
# reader by keys and checks what Orca spoke, from Orca's debug log.
#   tests/orca.sh BUILD_DIR [LOG_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: orca.sh BUILD_DIR [LOG_DIR]}" && pwd)
keep=${2:-}

# Everything below runs on a session bus of its own, gone when this ends.
if [ -z "${VELMORA_ORCA_BUS:-}" ]; then
    exec timeout 600 dbus-run-session -- env VELMORA_ORCA_BUS=1 "$0" "$@"
fi

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "orca: FAIL: at-spi-bus-launcher not found (install at-spi2-core)"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    # Orca sleeps through TERM until an event wakes its main loop: a key press does.
    if [ -n "${orca_pid:-}" ] && kill -0 "$orca_pid" 2>/dev/null; then
        kill -TERM "$orca_pid" 2>/dev/null || true
        xdotool key shift 2>/dev/null || true
        for _ in $(seq 20); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.25; done
        kill -KILL "$orca_pid" 2>/dev/null || true
    fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$work"/logs/* "$work"/runtime/speech-dispatcher/log/*.log "$keep"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{home,config/speech-dispatcher,cache,locale,bin,orca,logs}
mkdir -m 700 "$work/runtime"
cat >"$work/bin/xdg-open" <<'STAND_IN'
#!/bin/sh
printf '%s\n' "$1" >>"$VELMORA_OPENED"
STAND_IN
chmod +x "$work/bin/xdg-open"
export VELMORA_OPENED="$work/logs/opened.txt"
: >"$VELMORA_OPENED"

# The machine may have no Chinese locale: one of our own, through LOCPATH.
localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" 2>"$work/logs/localedef.log" \
    || [ -e "$work/locale/zh_CN.UTF-8/LC_CTYPE" ] \
    || { echo "orca: FAIL: localedef zh_CN.UTF-8"; cat "$work/logs/localedef.log"; exit 1; }

# speech-dispatcher: espeak-ng's Mandarin, audio to libao's null driver, a log
# at level 5 that shows what each message became.
{
    grep -v -E '^\s*(LogLevel|AudioOutputMethod|DefaultModule|DefaultLanguage)\b' /etc/speech-dispatcher/speechd.conf
    echo 'LogLevel 5'
    echo 'AudioOutputMethod "libao"'
    echo 'DefaultModule espeak-ng'
    echo 'DefaultLanguage "zh"'
} >"$work/config/speech-dispatcher/speechd.conf"
echo 'default_driver=null' >"$work/home/.libao"
cp "$here/orca/user-settings.conf" "$here/orca/orca-customizations.py" "$work/orca/"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
       XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" PATH="$work/bin:$PATH"
export LOCPATH="$work/locale" LANG=zh_CN.UTF-8 LANGUAGE=zh_CN
unset LC_ALL SPEECHD_ADDRESS AT_SPI_BUS_ADDRESS

# Xvfb picks a free display itself (-displayfd): other runs may be starting
# theirs at the same moment.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/logs/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "orca: FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
# Without a window manager the window is never active, and Orca ignores it.
for _ in 1 2 3; do
    openbox >"$work/logs/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    kill -0 "$wm" 2>/dev/null && break
done
kill -0 "$wm" 2>/dev/null || { echo "orca: FAIL: openbox did not start"; cat "$work/logs/openbox.log"; exit 1; }
pids+=("$wm")
"$launcher" --launch-immediately >"$work/logs/launcher.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
speech-dispatcher -s -t 0 >"$work/logs/speechd-stdout.log" 2>&1 &
pids+=($!)

status=0
timeout 420 /usr/bin/python3 "$here/orca_walk.py" --reader "$build/src/velmora" --work "$work" \
    --opened "$VELMORA_OPENED" --pids "$work/logs/pids" || status=$?
# The walk writes the pids of Orca and the reader it started, for the clean-up.
if [ -f "$work/logs/pids" ]; then
    orca_pid=$(sed -n 's/^orca //p' "$work/logs/pids")
    reader=$(sed -n 's/^reader //p' "$work/logs/pids")
    [ -n "$reader" ] && pids+=("$reader")
fi
if [ $status -ne 0 ] && [ -z "$keep" ]; then
    echo "orca: the reader's output:"
    sed 's/^/  /' "$work/logs/reader.log" 2>/dev/null | tail -20 || true
fi
exit $status
