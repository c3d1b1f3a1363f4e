#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The installer as a person would use it, on a fresh Wine prefix: a silent
# install, the installed files, shortcut and Apps & Features entry, the
# installed program started on its own files alone, seen and photographed on
# each page, closed with 退出, then a silent uninstall that leaves nothing.
#   windows/installer-check.sh SETUP_EXE SCREENSHOT_DIR HOST   (HOST: the publisher's site)
set -euo pipefail
setup=$(realpath "${1:?usage: installer-check.sh SETUP_EXE SCREENSHOT_DIR}")
shots=${2:?usage: installer-check.sh SETUP_EXE SCREENSHOT_DIR HOST}
host=${3:?usage: installer-check.sh SETUP_EXE SCREENSHOT_DIR HOST}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
mkdir -p "$shots"

fail() { echo "installer-check: FAIL: $*"; exit 1; }
say() { echo "installer-check: $*"; }

cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the build's own set-up may help the installed program.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_FONTDIR WINEPATH
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
. "$here/../tests/xvfb.sh"
start_xvfb 1280x800
wineboot -i >/dev/null 2>&1
wineserver -w
# The CJK face, as Windows would have one; linked, not found through fontconfig.
ln -s /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

reg_value() { # KEY NAME: the value's data, or nothing
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
name='Velmora 排毒养生手册'
# reg query prints through the console's code page; an export is UTF-16.
reg_unicode() { # KEY NAME
    wine reg export "$1" "$work/key.reg" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' | sed -n "s/^\"$2\"=\"\(.*\)\"\$/\1/p"
}

say "silent install of $(basename "$setup")"
wine "$setup" /S
wineserver -w
local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
dir_win="$local_app\\Programs\\Velmora"
dir=$(winepath -u "$dir_win" 2>/dev/null)
for f in velmora.exe Uninstall.exe qt.conf Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll \
         platforms/qwindows.dll styles/qwindowsvistastyle.dll \
         libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll translations/qtbase_zh_CN.qm \
         translations/qtbase_zh_TW.qm \
         licenses/README.txt licenses/Qt-third-party.txt licenses/MinGW-w64-runtime.txt; do
    [ -f "$dir/$f" ] || fail "no $f in $dir_win"
done
say "installed into $dir_win: $(find "$dir" -type f | wc -l) files"
shortcut=$(find "$WINEPREFIX/drive_c/users" -path "*Start Menu/Programs/$name.lnk")
[ -n "$shortcut" ] || fail "no Start-menu shortcut '$name'"
shown=$(reg_unicode "$key" DisplayName)
[ "$shown" = "$name" ] || fail "DisplayName in $key is '$shown', not '$name'"
[ "$(reg_value "$key" URLInfoAbout)" = "http://$host/" ] || fail "URLInfoAbout is not the publisher's site"
[ "$(reg_value "$key" DisplayVersion)" = 1.0.0.0 ] || fail "DisplayVersion is not 1.0.0.0"
[ "$(reg_value "$key" InstallLocation)" = "$dir_win" ] || fail "InstallLocation is not $dir_win"
uninstall=$(reg_value "$key" QuietUninstallString)
[ "$uninstall" = "\"$dir_win\\Uninstall.exe\" /S" ] || fail "QuietUninstallString is '$uninstall'"
say "Apps & Features entry: $(wine reg query "$key" 2>/dev/null | tr -d '\r' | grep -c REG_) values under $key"

say "starting the installed program"
wine "$dir_win\\velmora.exe" &
app_pid=$!
reader_window || fail "no Velmora window"
title=$(xdotool getwindowname "$wid")
[ "$title" = Velmora1.0.20131129 ] || fail "window title is '$title'"
[ "$WIDTH" = 761 ] && [ "$HEIGHT" = 598 ] || fail "window is ${WIDTH}x$HEIGHT, not 761x598"
say "window '$title' ${WIDTH}x$HEIGHT at $X,$Y"
shot() { sleep 1; import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$shots/$1.png"; say "screenshot $shots/$1.png"; }
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.5; }
shot 1-start
click 60 45 # the first contents row, then down to entry 9 (皮肤)
xdotool key --delay 50 --repeat 8 Down
shot 2-entry-9
xdotool key ctrl+2
shot 3-timetable
xdotool key ctrl+3
shot 4-about
# While it runs, neither the uninstaller nor the installer may go ahead: each
# waits for it (silently, ten seconds), then gives up with everything in place.
say "uninstalling and installing while it runs"
stamp=$(stat -c %Y "$dir/velmora.exe")
wine "$dir_win\\Uninstall.exe" /S "_?=$dir_win" && fail "the uninstaller reported success while the program ran"
[ -f "$dir/velmora.exe" ] && [ -f "$dir/Qt6Core.dll" ] || fail "the uninstaller removed files while the program ran"
wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller removed $key while the program ran"
wine "$setup" /S && fail "the installer reported success while the program ran"
[ "$(stat -c %Y "$dir/velmora.exe")" = "$stamp" ] || fail "the installer replaced velmora.exe while it ran"
say "both stopped and left the installed copy as it was"
click 715 562 # 退出
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not exit on 退出"
wait "$app_pid" || fail "the program exited with status $?"
app_pid=

say "silent uninstall"
wine "$dir_win\\Uninstall.exe" /S
wineserver -w
[ ! -e "$dir" ] || fail "$dir_win is still there: $(find "$dir" | head -5)"
wine reg query "$key" >/dev/null 2>&1 && fail "$key is still there"
wine reg query 'HKCU\Software\Tarsilo' >/dev/null 2>&1 && fail "HKCU\\Software\\Tarsilo is still there"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
say "uninstalled: folder, shortcut and registry keys are gone"
