#!/usr/bin/env bash
# Read-aloud through a real speech-dispatcher with espeak-ng, on a machine with
# no sound card: a private home, configuration and runtime folder, audio to
# libao's null driver. Runs tests/livespeech.cpp and reports what the engine did.
#   tests/speech.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
build=$(cd "${1:?usage: speech.sh BUILD_DIR [SCREENSHOT_DIR]}" && pwd)
shots=${2:-}
work=$(mktemp -d)

cleanup() {
    local pidfile="$work/runtime/speech-dispatcher/pid/speech-dispatcher.pid"
    # Only the speech-dispatcher this run started, by its own pid file.
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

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
VELMORA_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=offscreen timeout 400 "$build/tests/velmora-livespeech" || status=$?
# The same reader with speech-dispatcher out of reach: the status bar says what to install.
SPEECHD_ADDRESS="unix_socket:$work/nobody-listens.sock" VELMORA_SPEECH_UNREACHABLE=1 QT_QPA_PLATFORM=offscreen \
    timeout 120 "$build/tests/velmora-livespeech" unreachableEngineIsReported || status=$?
if [ $status -ne 0 ]; then
    echo "speech: the speech-dispatcher log's errors:"
    grep -h -i -E 'error|fail|crash' "$work/runtime/speech-dispatcher/log/"*.log 2>/dev/null \
        | grep -v -E 'Failed to (open|load) (file|symbols)' | tail -20 || true
fi
exit $status
