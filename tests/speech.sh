#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Read-aloud through a real speech-dispatcher with espeak-ng, on a machine with
# no sound card: a private home, configuration and runtime folder, audio to
# libao's null driver. Runs tests/livespeech.cpp and reports what the engine did:
# every test under zh_CN.UTF-8, and under C.UTF-8, zh_TW.UTF-8 and zh_HK.UTF-8
# the voices found and one whole reading, each with speech-dispatcher started
# afresh in that locale. The Chinese locales are compiled once into a private
# LOCPATH in the cache (a Debian machine may have none).
#   tests/speech.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
build=$(cd "${1:?usage: speech.sh BUILD_DIR [SCREENSHOT_DIR]}" && pwd)
shots=${2:-}
work=$(mktemp -d)
locales="${XDG_CACHE_HOME:-$HOME/.cache}/velmora/locales"

pidfile="$work/runtime/speech-dispatcher/pid/speech-dispatcher.pid"
# Only the speech-dispatcher this run started, by its own pid file.
stop_server() {
    [ -f "$pidfile" ] || return 0
    local pid; pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pidfile"
}
cleanup() {
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

for name in zh_CN zh_TW zh_HK; do
    [ -f "$locales/$name.UTF-8/LC_CTYPE" ] && continue
    mkdir -p "$locales"
    localedef --no-archive -i "$name" -f UTF-8 "$locales/$name.UTF-8" || { echo "speech: localedef $name failed"; exit 1; }
done
export LOCPATH="$locales"

mkdir -p "$work/home" "$work/config/speech-dispatcher" "$work/cache"
mkdir -m 700 "$work/runtime"
{
    cat /etc/speech-dispatcher/speechd.conf
    echo 'AudioOutputMethod "libao"'
} >"$work/config/speech-dispatcher/speechd.conf"
echo 'default_driver=null' >"$work/home/.libao"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache"
unset DBUS_SESSION_BUS_ADDRESS

status=0
run() { # LANG [TEST...]
    local lang=$1
    shift
    echo "speech: under LANG=$lang"
    stop_server # started again by the reader, in this locale
    LANG=$lang LC_ALL= LANGUAGE= VELMORA_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=offscreen \
        timeout 400 "$build/tests/velmora-livespeech" "$@" || { echo "speech: FAILED under LANG=$lang"; status=1; }
}
run zh_CN.UTF-8
for lang in C.UTF-8 zh_TW.UTF-8 zh_HK.UTF-8; do
    run "$lang" readsSentenceBySentence
done
# The same reader with speech-dispatcher out of reach: the status bar says what to install.
SPEECHD_ADDRESS="unix_socket:$work/nobody-listens.sock" VELMORA_SPEECH_UNREACHABLE=1 QT_QPA_PLATFORM=offscreen \
    timeout 120 "$build/tests/velmora-livespeech" unreachableEngineIsReported || status=$?
if [ $status -ne 0 ]; then
    echo "speech: the speech-dispatcher log's errors:"
    grep -h -i -E 'error|fail|crash' "$work/runtime/speech-dispatcher/log/"*.log 2>/dev/null \
        | grep -v -E 'Failed to (open|load) (file|symbols)' | tail -20 || true
fi
exit $status
