#!/usr/bin/env bash
# Read-aloud through SAPI under Wine. Wine's own voice object enumerates voice
# tokens but does nothing it is asked (Speak, Pause, SetInterest: E_NOTIMPL),
# so a stand-in of ours (tests/sapi_standin.cpp) is registered in the prefix
# for CLSID_SpVoice, with voice tokens beside Wine's, while tst_sapi drives
# the reader's window against it; the prefix is put back as it was at the end.
#   windows/sapi-check.sh WINE_RUN TST_SAPI_EXE STANDIN_DLL
set -euo pipefail
wine_run=${1:?usage: sapi-check.sh WINE_RUN TST_SAPI_EXE STANDIN_DLL}
tst=${2:?}
standin=${3:?}
work=$(mktemp -d)

winpath() { printf 'Z:%s' "${1//\//\\}"; }
reg() { "$wine_run" reg "$@" >/dev/null 2>&1; }

clsid='HKLM\Software\Classes\CLSID\{96749377-3391-11D2-9EE3-00C04F797396}\InprocServer32'
tokens='HKLM\Software\Microsoft\Speech\Voices\Tokens'
# Wine's registration, to put back.
own=$("$wine_run" reg query "$clsid" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
[ -n "$own" ] || { echo "sapi-check: FAIL: no voice object registered in the prefix"; exit 1; }

restore() {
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

# With only a voice for another language the reader says how to add one.
reg delete "$tokens\\VelmoraStandInHuihui" /f
reg delete "$tokens\\VelmoraStandInHanhan" /f
"$wine_run" "$tst" noChineseVoiceSaysHowToAddOne
echo "sapi-check: the stand-in voice was driven as recorded above"
