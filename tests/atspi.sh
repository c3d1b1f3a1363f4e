#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The reader as a screen reader sees it: a private session bus, at-spi2-core's
# accessibility bus, a private Xvfb and the reader with Qt's AT-SPI bridge on,
# then tests/atspi_client.py walks it from outside with pyatspi. Links go to a
# stand-in xdg-open that records them.
#   tests/atspi.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: atspi.sh BUILD_DIR}" && pwd)

# Everything below runs on a session bus of its own, gone when this ends.
if [ -z "${VELMORA_ATSPI_BUS:-}" ]; then
    exec timeout 300 dbus-run-session -- env VELMORA_ATSPI_BUS=1 "$0" "$@"
fi

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "atspi: FAIL: at-spi-bus-launcher not found (install at-spi2-core)"; exit 1; }

. "$here/sandbox.sh"
SANDBOX_PIDS="reader_pid launcher_pid" SANDBOX_WAIT=1
sandbox_start
sandbox_home

. "$here/xvfb.sh"
start_xvfb 1280x800

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$build/src/velmora" >"$work/reader.log" 2>&1 &
reader_pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Velmora' | head -1) || true
if [ -z "$wid" ]; then
    echo "atspi: FAIL: the reader's window did not appear"
    cat "$work/reader.log"
    exit 1
fi

status=0
timeout 180 /usr/bin/python3 "$here/atspi_client.py" --window "$wid" \
    --contents "$here/../content/contents.txt" --tool "$build/tools/velmora-content" \
    --ui "$build/src/window/form/Unit1.ui" \
    --opened "$VELMORA_OPENED" || status=$?
if [ $status -ne 0 ]; then
    echo "atspi: the reader's output:"
    sed 's/^/  /' "$work/reader.log"
fi
exit $status
