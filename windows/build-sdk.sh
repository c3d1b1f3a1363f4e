#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Qt SDK for Windows that the Windows edition links, from Debian's
# own Qt sources, once; later runs find it in the cache and return at once.
#   windows/build-sdk.sh        prints the SDK's folder on standard output
#   VELMORA_SDK_JOBS=N windows/build-sdk.sh   at most N compile jobs (all cores otherwise)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
QT_VERSION=6.4.2
TRIPLE=x86_64-w64-mingw32
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/velmora
# Only what the edition links and loads; "lean" keeps it apart from the fuller
# SDK that earlier versions of this script built into the same cache.
FLAVOUR=lean
SDK=$CACHE/qt-$QT_VERSION-$TRIPLE-gcc12-posix-$FLAVOUR
say() { printf 'velmora: %s\n' "$*" >&2; }

if [ -f "$SDK/.complete" ]; then
    echo "$SDK"
    exit 0
fi

# One build at a time: a second run waits here, then finds the SDK ready.
mkdir -p "$CACHE"
exec 9>"$CACHE/.build-sdk.lock"
flock 9
if [ -f "$SDK/.complete" ]; then
    echo "$SDK"
    exit 0
fi

say "building Qt $QT_VERSION for Windows into $SDK"
say "the first build takes half an hour to an hour on two cores; later runs reuse it"
mkdir -p "$CACHE/apt/lists/partial" "$CACHE/src"
# A private apt configuration, so the system's sources stay as they are: the
# archives the machine's own apt entries name, as source entries.
apt_files=()
[ -f /etc/apt/sources.list ] && apt_files+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && apt_files+=("$f")
done
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mkdir -p "$CACHE/apt/sources.list.d"
: >"$CACHE/apt/sources.list"
python3 "$here/deb-src-sources.py" "$codename" "${apt_files[@]}" >"$CACHE/apt/sources.list.d/velmora-src.sources"
apt_private=(-o "Dir::Etc::SourceList=$CACHE/apt/sources.list" -o "Dir::Etc::SourceParts=$CACHE/apt/sources.list.d"
             -o "Dir::State::Lists=$CACHE/apt/lists" -o "Dir::Cache=$CACHE/apt/cache")
mkdir -p "$CACHE/apt/cache/archives/partial"

fetch_source() {  # package version folder-glob
    local pkg=$1 version=$2
    local dir
    dir=$(find "$CACHE/src" -maxdepth 1 -type d -name "$3" | head -n1)
    if [ -z "$dir" ]; then
        apt-get "${apt_private[@]}" update -qq
        (cd "$CACHE/src" && apt-get "${apt_private[@]}" source -qq --download-only "$pkg=$version" >&2 \
            && dpkg-source -x "$(ls ${pkg}_*.dsc | head -n1)" >&2)
        dir=$(find "$CACHE/src" -maxdepth 1 -type d -name "$3" | head -n1)
    fi
    echo "$dir"
}

src=$(fetch_source qt6-base "$QT_VERSION+dfsg-10" "qt6-base-$QT_VERSION*")
[ -n "$src" ] || { say "could not unpack qt6-base sources"; exit 1; }

# Without OpenGL, Debian's 6.4.2 does not compile the Windows platform plugin:
# one software-OpenGL check lacks its guard. Applied once.
fix=$here/qtbase-windows-plugin-without-opengl.patch
if patch -d "$src" -p1 -N -s --dry-run <"$fix" >/dev/null 2>&1; then
    patch -d "$src" -p1 -N -s <"$fix" >&2
elif ! patch -d "$src" -p1 -R -s --dry-run <"$fix" >/dev/null 2>&1; then
    say "$fix does not fit the sources in $src"
    exit 1
fi

# The edition links Core, Gui, Widgets, PrintSupport and (its tests) Test, and
# loads the windows platform plugin, the windowsvista style and, in the tests,
# offscreen. None of these use Concurrent, Xml, Sql, Network or D-Bus; its
# images are PNGs, which Gui reads itself, so no image-format plugins (nor the
# bundled libjpeg); the Direct2D platform plugin (direct2d1_1) is a second
# Windows platform it never asks for, while Gui's Direct2D feature stays on:
# Gui builds its DirectWrite font engine only with it, and PrintSupport's
# Windows print engine does not link without that engine. The Windows plugin
# draws without OpenGL (so no OpenGL modules either); no ICU, and no tablet
# events (Debian's sources lack wintab). Within the modules it links: no MDI
# area, Markdown (bundled md4c) or ODF writer, none of which it uses. Graphics
# view stays: print preview (QPrintPreviewWidget, QPrintPreviewDialog) draws
# its pages with it, and Qt leaves both out without it.
features=(-DFEATURE_opengl=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF
          -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
          -DFEATURE_imageformatplugin=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
          -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF
          -DFEATURE_graphicsview=ON -DFEATURE_printpreviewwidget=ON -DFEATURE_printpreviewdialog=ON
          -DFEATURE_mdiarea=OFF -DFEATURE_textmarkdownreader=OFF
          -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF)
build=$CACHE/build-qtbase-$QT_VERSION-$TRIPLE-$FLAVOUR
host=/usr/lib/x86_64-linux-gnu/cmake
cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$SDK" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_printsupport=ON -DFEATURE_testlib=ON -DFEATURE_widgets=ON \
    "${features[@]}" >&2
# Ninja prints its [n/total] progress.
cmake --build "$build" --parallel "${VELMORA_SDK_JOBS:-$(nproc)}" >&2
cmake --install "$build" >&2
touch "$SDK/.complete"
say "Qt for Windows ready in $SDK"
echo "$SDK"
