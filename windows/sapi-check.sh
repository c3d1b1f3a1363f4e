#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Read-aloud through SAPI under Wine. Wine's own voice object enumerates voice
# tokens but does nothing it is asked (Speak, Pause, SetInterest: E_NOTIMPL),
# so a stand-in of ours (tests/sapi_standin.cpp) is registered in the prefix
# for CLSID_SpVoice, with voice tokens beside Wine's, while tst_sapi drives
# the reader's window against it; then the real program, on Wine's Windows
# platform in a private Xvfb, reads an entry on F5 and is photographed into
# SHOT_DIR. The prefix is put back as it was at the end.
#   windows/sapi-check.sh WINE_RUN TST_SAPI_EXE STANDIN_DLL VELMORA_EXE SHOT_DIR
set -euo pipefail
wine_run=${1:?usage: sapi-check.sh WINE_RUN TST_SAPI_EXE STANDIN_DLL}
tst=${2:?}
standin=${3:?}
exe=${4:?}
shots=${5:?}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
mkdir -p "$shots"

# One display for every Wine process of the run: Wine's desktop process,
# started by the first, serves the later ones too.
. "$here/../tests/xvfb.sh"
start_xvfb 1280x800

winpath() { printf 'Z:%s' "${1//\//\\}"; }
reg() { "$wine_run" reg "$@" >/dev/null 2>&1 || { echo "sapi-check: reg $* failed"; return 1; }; }
wine_settle "$wine_run"

clsid='HKLM\Software\Classes\CLSID\{96749377-3391-11D2-9EE3-00C04F797396}\InprocServer32'
tokens='HKLM\Software\Microsoft\Speech\Voices\Tokens'
# Wine's registration, to put back.
own=$("$wine_run" reg query "$clsid" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
[ -n "$own" ] || { echo "sapi-check: FAIL: no voice object registered in the prefix"; exit 1; }

restore() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    reg add "$clsid" /ve /d "$own" /f || true
    for t in VelmoraStandInHuihui VelmoraStandInHanhan VelmoraStandInZira; do
        reg delete "$tokens\\$t" /f || true
    done
    rm -rf "$work"
}
trap restore EXIT

token() {  # key name language
    reg add "$tokens\\$1" /ve /d "$2" /f
    reg add "$tokens\\$1\\Attributes" /v Name /d "$2" /f
    reg add "$tokens\\$1\\Attributes" /v Language /d "$3" /f
}
reg add "$clsid" /ve /d "$(winpath "$standin")" /f
reg add "$clsid" /v ThreadingModel /d Both /f
token VelmoraStandInHuihui "Stand-in Huihui" "804"
token VelmoraStandInHanhan "Stand-in Hanhan" "404"
token VelmoraStandInZira "Stand-in Zira" "409"

export VELMORA_SAPI_LOG
VELMORA_SAPI_LOG=$(winpath "$work/calls.txt")
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
"$wine_run" "$tst" readsAnEntrySentenceBySentence pauseResumeAndStop rateOntoSapisRange

fail() { echo "sapi-check: FAIL: $*"; exit 1; }
calls="$work/calls.txt"
said_at_least() {
    local n
    n=$(grep -c '^speak async not-xml | ' "$calls" 2>/dev/null)
    [ "${n:-0}" -ge "$1" ]
}
wait_for() { # what, then a test
    local what=$1
    shift
    for _ in $(seq 150); do "$@" && return 0; sleep 0.1; done
    fail "$what"
}
# Rows of the screenshot where the reading mark's colour shows, as "top bottom".
mark_rows() {
    convert "$1" -fill black +opaque '#CDE8D9' -fill white -opaque '#CDE8D9' -format '%@' info: 2>/dev/null |
        awk -F'[x+]' '$2 > 1 { print $4, $4 + $2 }'
}

echo "sapi-check: the real program, F5 on entry 9"
rm -f "$calls"
unset QT_QPA_PLATFORM
VELMORA_SAPI_MS=2500 "$wine_run" "$exe" &
app_pid=$!
reader_window || fail "no Velmora window"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$shots/$1.png"; echo "sapi-check: screenshot $shots/$1.png"; }
xdotool mousemove $((X + 60)) $((Y + 45)) click 1
sleep 0.5
xdotool key --delay 50 --repeat 8 Down
sleep 1
xdotool key F5
wait_for "no sentence reached the voice after F5" said_at_least 1
sleep 0.7
shot sapi-1-first-sentence
first=$(mark_rows "$shots/sapi-1-first-sentence.png")
[ -n "$first" ] || fail "no reading mark on the first sentence"
wait_for "no second sentence reached the voice" said_at_least 2
sleep 0.7
shot sapi-2-second-sentence
second=$(mark_rows "$shots/sapi-2-second-sentence.png")
[ -n "$second" ] && [ "$second" != "$first" ] || fail "the mark did not move on (rows '$first', then '$second')"
xdotool key shift+F5
wait_for "Shift+F5 did not pause the voice" grep -qx pause "$calls"
xdotool key shift+F5
wait_for "Shift+F5 again did not resume the voice" grep -qx resume "$calls"
xdotool key Escape
wait_for "Esc did not purge the voice" grep -qx 'speak async purge' "$calls"
sleep 0.7
shot sapi-3-stopped
[ -z "$(mark_rows "$shots/sapi-3-stopped.png")" ] || fail "the mark stayed after Esc"
grep '^speak' "$calls" | head -3 | sed 's/^/sapi-check: voice was asked: /'
xdotool mousemove $((X + 715)) $((Y + 562)) click 1 # 退出
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not exit on 退出"
app_pid=
echo "sapi-check: the real program read sentence by sentence to the stand-in, the mark moved (rows $first, then $second), paused, resumed and stopped"

# With only a voice for another language the reader says how to add one.
export QT_QPA_PLATFORM=offscreen
reg delete "$tokens\\VelmoraStandInHuihui" /f
reg delete "$tokens\\VelmoraStandInHanhan" /f
"$wine_run" "$tst" noChineseVoiceSaysHowToAddOne
echo "sapi-check: the stand-in voice was driven as recorded above"
