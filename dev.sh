#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Velmora's developer commands. On a fresh Debian 12 machine each one installs
# what is missing (apt-get as root, sudo otherwise), builds, and does its job.
#   ./dev.sh run     build and start the reader
#   ./dev.sh test    build with warnings as errors and run every test headless
#   ./dev.sh sanitize  every test under ASan, UBSan and LSan, then short fuzz runs
#   ./dev.sh tsan      the suites with threads under ThreadSanitizer
#   ./dev.sh nowrite   trace the reader: no file written, no network socket
#   ./dev.sh atspi     a real AT-SPI client (pyatspi) walks the running reader
#   ./dev.sh speech    read-aloud through speech-dispatcher and espeak-ng, no sound card needed
#   ./dev.sh orca      Orca speaking Chinese drives the reader by keys; what it says is checked
#   ./dev.sh soak      10,000 selections under LeakSanitizer, memory growth checked
#   ./dev.sh bench     benchmarks against their floors, with ratios
#   ./dev.sh licences  every file's copyright and licence declared (reuse lint)
#   ./dev.sh format    every C++ file as .clang-format lays it out (format fix rewrites them)
#   ./dev.sh package   staged install checked and validated, then the .deb and lintian
#   ./dev.sh windows   the Windows edition: cross-built, tested under Wine,
#                      portable zip and installer, the installer tried out
#   ./dev.sh reproducible  the .deb and the Windows zip built again from a copy of the
#                      tree in another folder: both must be byte-identical to the first
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# One build folder per configuration (CMakePresets.json: dev, asan, tsan,
# fuzz, release), so no command rebuilds another's objects. VELMORA_BUILD_DIR
# moves them all: the dev build there, the others beside it (DIR-asan ...).
BUILD_DIR=${VELMORA_BUILD_DIR:-build}
JOBS=${VELMORA_JOBS:-$(nproc)}
# speech-dispatcher's client library for reading aloud; OpenCC makes the Traditional
# editions at build time (the program does without it); Unihan (unicode-data),
# pinyin-database and python3 make the pinyin table and the search's character fold.
# lrelease (qt6-l10n-tools) compiles the program's Traditional translations; lupdate and
# opencc refill them (tools/fill-translations.py, checked by a test); libxcb to try
# the X display before Qt would abort on it.
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libgl-dev
                libspeechd-dev libopencc-dev unicode-data pinyin-database python3 qt6-l10n-tools opencc
                libxcb1-dev)
# A CJK face so the text never shows as boxes; Chinese for Qt's own dialogs.
RUN_PACKAGES=(fonts-wqy-microhei qt6-translations-l10n)
# The tests: both CJK faces Debian ships, each page checked with either alone
# and with both; poppler reads the printed pages back.
TEST_PACKAGES=(fonts-wqy-microhei fonts-noto-cjk poppler-utils)
# Reading aloud in Mandarin: speech-dispatcher and espeak-ng's voices; the
# live test's private locales come from the locales package's sources.
SPEECH_PACKAGES=(speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
                 speech-dispatcher-audio-plugins libao4 locales)
ACCESSIBILITY_TOOL_PACKAGES=(at-spi2-core python3-pyatspi dbus)
# Orca with its Mandarin voice, a window manager, keys sent from outside, and
# localedef for a zh_CN.UTF-8 of our own.
ORCA_PACKAGES=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng xvfb xdotool openbox python3-pyatspi
               gir1.2-atspi-2.0 libao4 x11-utils qt6-speech-speechd-plugin locales at-spi2-core dbus)
SANITIZE_PACKAGES=(clang libclang-rt-14-dev)
DESKTOP_TOOL_PACKAGES=(xvfb xauth x11-utils xdotool strace fontconfig)
PACKAGE_PACKAGES=(dpkg-dev desktop-file-utils appstream file lintian)
# REUSE's checker for the licences of the source tree.
LICENCE_PACKAGES=(reuse)
# MinGW-w64 and Debian's Qt sources and host tools build Qt for Windows; Wine,
# Xvfb and xdotool run the tests and the installer; NSIS makes the installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
                  cmake ninja-build perl python3 dpkg-dev xz-utils patch qt6-base-dev qt6-base-dev-tools qt6-l10n-tools
                  libopencc-dev unicode-data pinyin-database qt6-translations-l10n wine wine64 xvfb xauth x11-utils xdotool imagemagick
                  fonts-wqy-microhei fonts-dejavu-core nsis zip unzip)
WINDOWS_BUILD_DIR=${VELMORA_WINDOWS_BUILD_DIR:-build-windows}
# Debian's diffoscope says where two packages differ; binutils-multiarch lets it read the Windows DLLs.
REPRODUCIBLE_PACKAGES=(diffoscope-minimal binutils-multiarch)

# Reproducible builds: every time the build writes (Qt's rcc, the packages) is
# the last commit's, or the changelog's outside git; an exported value stays.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) \
        || SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' resources/changelog | head -n1)" +%s)
fi
export SOURCE_DATE_EPOCH

say() { printf 'velmora: %s\n' "$*" >&2; }

install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { say "need root or sudo to install: ${missing[*]}"; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Lets git diff show the code page 936 texts as readable lines; set once.
register_textconv() {
    [ -e .git ] || return 0
    git config --get diff.cp936.textconv >/dev/null 2>&1 \
        || git config diff.cp936.textconv tools/cp936-textconv || true
}

# rcc writes SOURCE_DATE_EPOCH into the resources, but nothing tells make or
# ninja when it changes (a new commit): its outputs are then made again.
resources_for_source_date() {
    local dir=$1
    if [ -d "$dir" ] && [ "$(cat "$dir/.source-date-epoch" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then
        find "$dir" -path '*/.rcc/qrc_*.cpp' -delete
    fi
    mkdir -p "$dir"
    echo "$SOURCE_DATE_EPOCH" >"$dir/.source-date-epoch"
}

build_dir() {
    if [ "$1" = dev ]; then echo "$BUILD_DIR"; else echo "$BUILD_DIR-$1"; fi
}

# Configures and builds one preset in its own folder.
build() {
    local preset=$1
    shift
    register_textconv
    resources_for_source_date "$(build_dir "$preset")"
    cmake --preset "$preset" -B "$(build_dir "$preset")" "$@"
    cmake --build "$(build_dir "$preset")" -j "$JOBS"
}

# Runs a build's tests in parallel, headless.
run_tests() {
    local preset=$1
    shift
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$(build_dir "$preset")" --output-on-failure -j "$JOBS" "$@"
}

# Sanitizer runs stop at the first error and report leaks at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmd_run() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SPEECH_PACKAGES[@]}"
    build dev
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "no display found: Velmora is a desktop program; start it from a desktop session, or try it with: xvfb-run $BUILD_DIR/src/velmora"
        exit 1
    fi
    exec "$BUILD_DIR/src/velmora"
}

cmd_test() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build dev
    run_tests dev
}

cmd_sanitize() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
    build asan
    run_tests asan
    build fuzz
    local corpus; corpus=$(mktemp -d)
    cp tests/fuzz/corpus/* "$corpus"/
    "$(build_dir fuzz)/tests/fuzz/fuzz_display" "$corpus" -max_total_time="${FUZZ_SECONDS:-60}" \
        -max_len=4096 -print_final_stats=1
    rm -rf "$corpus"
    # Import drafts: the first byte picks the entry, the rest is the UTF-8 draft.
    corpus=$(mktemp -d)
    cp tests/fuzz/corpus-import/* "$corpus"/
    "$(build_dir fuzz)/tests/fuzz/fuzz_import" "$corpus" -max_total_time="${FUZZ_SECONDS:-60}" \
        -max_len=4096 -print_final_stats=1
    rm -rf "$corpus"
    # The search's query path: a query, a title and a text, NUL between them.
    corpus=$(mktemp -d)
    cp tests/fuzz/search-corpus/* "$corpus"/
    "$(build_dir fuzz)/tests/fuzz/fuzz_search" "$corpus" -max_total_time="${FUZZ_SEARCH_SECONDS:-60}" \
        -max_len=1024 -print_final_stats=1
    rm -rf "$corpus"
}

# ThreadSanitizer over the suites whose code runs threads: the speech
# engine's own, read-aloud, the script window. Only what TSan cannot see
# into is suppressed (tests/tsan.supp): Qt's, glib's and the client library's
# own synchronisation.
TSAN_SUITES=(tst_speechthread tst_readaloud tst_scriptwindow)
cmd_tsan() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
    register_textconv
    cmake --preset tsan -B "$(build_dir tsan)"
    # Only those suites: the rest of the tree has no thread of its own.
    cmake --build "$(build_dir tsan)" -j "$JOBS" --target "${TSAN_SUITES[@]}"
    local pattern; pattern="^($(IFS='|'; echo "${TSAN_SUITES[*]}"))"
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
        run_tests tsan -R "$pattern"
}

cmd_nowrite() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${DESKTOP_TOOL_PACKAGES[@]}"
    build dev
    tests/nowrite.sh "$BUILD_DIR"
}

cmd_atspi() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${DESKTOP_TOOL_PACKAGES[@]}" \
        "${ACCESSIBILITY_TOOL_PACKAGES[@]}"
    build dev
    tests/atspi.sh "$BUILD_DIR"
}

cmd_speech() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SPEECH_PACKAGES[@]}"
    build dev
    tests/speech.sh "$BUILD_DIR"
}

cmd_orca() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${ORCA_PACKAGES[@]}"
    build dev
    tests/orca.sh "$BUILD_DIR" ${VELMORA_ORCA_LOGS:+"$VELMORA_ORCA_LOGS"}
}

cmd_soak() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
    # Memory growth in the plain build, leaks in the sanitizer build.
    build dev
    "$BUILD_DIR/bench/velmora-soak"
    build asan
    "$(build_dir asan)/bench/velmora-soak"
}

bench_tables() {
    "$BUILD_DIR/bench/velmora-bench"
    echo
    bench/actions.sh "$BUILD_DIR" "${ACTION_REPS:-15}"
    echo
    bench/startup.sh "$BUILD_DIR" "${STARTUP_RUNS:-7}"
    echo
    bench/startup-instructions.sh "$BUILD_DIR"
    echo
    # The Windows edition's figure needs its build: ./dev.sh windows.
    if [ -f "$WINDOWS_BUILD_DIR/velmora-floor.exe" ]; then
        bench/startup-wine.sh "$WINDOWS_BUILD_DIR" "${STARTUP_RUNS:-7}"
    else
        echo "(no Windows build in $WINDOWS_BUILD_DIR: ./dev.sh windows, then ./dev.sh bench, adds the Wine figures)"
    fi
}

cmd_bench() {
    # valgrind's callgrind counts the start-up's instructions.
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${DESKTOP_TOOL_PACKAGES[@]}" valgrind
    build dev
    # Every ratio more than 10 % worse than the recorded ones is marked;
    # VELMORA_BENCH_RECORD=1 records this run's instead.
    bench_tables | python3 bench/regressions.py ${VELMORA_BENCH_RECORD:+--record} bench/baseline.tsv
}

# Every file has its copyright and licence (LICENSES/ and .reuse/dep5).
cmd_licences() {
    install_missing "${LICENCE_PACKAGES[@]}"
    reuse lint
    tools/spdx-headers.sh
}

# The house layout (.clang-format) on every tracked C++ file.
cmd_format() {
    install_missing clang-format
    if [ "${1:-}" = fix ]; then
        git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
    else
        git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
        echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) files as .clang-format lays them out"
    fi
}

cmd_package() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build dev
    local stage="$BUILD_DIR/stage"
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$BUILD_DIR" --prefix /usr
    # The staged tree must be exactly the expected one.
    diff -u tests/install-tree.txt <(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    # Installed programs carry no RPATH or RUNPATH (Debian policy), the built ones no empty entry.
    tests/dynamic-sections.py installed "$stage"
    tests/dynamic-sections.py build "$BUILD_DIR"
    desktop-file-validate "$stage"/usr/share/applications/*.desktop
    appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml
    (cd "$BUILD_DIR" && cpack -G DEB)
    ls "$BUILD_DIR"/velmora_*.deb
    # Debian's own checks of the package: any error or warning fails.
    lintian --fail-on error,warning "$BUILD_DIR"/velmora_*.deb
}

# The Windows edition's build of SOURCE in DIR (more cmake options may follow).
windows_build() {
    local source=$1 dir=$2 sdk
    shift 2
    sdk=$(windows/build-sdk.sh)
    register_textconv
    # The Traditional editions are made by a host program, built first in a
    # host folder of its own (as Qt's host tools come from QT_HOST_PATH).
    local host="${VELMORA_EDITIONS_HOST:-$dir-host-tools}"
    if [ -z "${VELMORA_EDITIONS_HOST:-}" ]; then
        cmake -S "$source" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
        cmake --build "$host" --target velmora-editions -j 2
    fi
    resources_for_source_date "$dir"
    # qt-cmake loads the SDK's toolchain, which chains ours; Debian's Qt is the host's tools.
    "$sdk/bin/qt-cmake" -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$(cd "$source" && pwd)/windows/mingw-w64-x86_64.cmake" \
        -DVELMORA_EDITIONS_TOOL="$(cd "$host" && pwd)/tools/velmora-editions" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
    cmake --build "$dir" -j 2
}

cmd_windows() {
    install_missing "${WINDOWS_PACKAGES[@]}"
    local started=$SECONDS dir=$WINDOWS_BUILD_DIR sdk
    local version; version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    say "Windows edition: the first run builds Qt for Windows from Debian's sources (half an hour to an hour" \
        "on two cores); later runs reuse it from ${XDG_CACHE_HOME:-$HOME/.cache}/velmora"
    windows_build . "$dir"
    # Tests run under Wine through the build's wine-run wrapper (ctest's emulator).
    ctest --test-dir "$dir" --output-on-failure
    (cd "$dir" && cpack -G ZIP && cpack -G NSIS)
    local zip="$dir/velmora-$version-win64.zip" setup="$dir/velmora-$version-win64-setup.exe"
    local unpacked; unpacked=$(mktemp -d)
    unzip -q "$zip" -d "$unpacked"
    python3 windows/pe.py deps "$unpacked/velmora-$version-win64"
    # No DLL imported by a path, none looked for outside the program's folder and Windows.
    python3 tests/dynamic-sections.py windows "$unpacked/velmora-$version-win64"
    python3 windows/pe.py notices "$unpacked/velmora-$version-win64"
    rm -rf "$unpacked"
    windows/installer-check.sh "$setup" "$dir/screenshots" \
        "$(sed -n 's/^VELMORA_PUBLISHER_SITE_HOST:STRING=//p' "$dir/CMakeCache.txt")"
    ls -l "$zip" "$setup"
    say "Windows edition done in $((SECONDS - started)) s"
}

# Compares two packages byte for byte; diffoscope shows what differs.
same_package() {
    if cmp -s "$1" "$2"; then
        say "identical: $1 and $2 ($(sha256sum <"$1" | cut -c1-16))"
        return 0
    fi
    say "DIFFERENT: $1 and $2"
    diffoscope --no-progress --max-report-size 400000 --text - "$1" "$2" || true
    return 1
}

# Where build two goes in its copy of the tree: at the same place relative to
# the sources as build one, since moc names the headers it includes by their
# path relative to the build folder (and so do the debug sections).
second_folder() {
    local dir=$1 root=$2
    case $dir in
        "$PWD"/*) echo "$root/${dir#"$PWD"/}" ;;
        /*) echo "$root/$(basename "$dir")" ;;
        *) echo "$root/$dir" ;;
    esac
}

# Build one is the package and windows steps' own folder, brought up to date;
# build two is a fresh copy of the tree (tracked files as they are now, with
# new times) in another folder, built without the tests as far as the packages.
cmd_reproducible() {
    install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${REPRODUCIBLE_PACKAGES[@]}"
    local started=$SECONDS failed=0 other
    local version; version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    other=$(mktemp -d "${TMPDIR:-/tmp}/velmora-reproducible.XXXXXX")
    mkdir "$other/source"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z | tar --null -T - --ignore-failed-read -cf - | tar -xf - --touch -C "$other/source"
    else
        tar --exclude='./build*' -cf - . | tar -xf - --touch -C "$other/source"
    fi
    say "build two in $other (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"

    local second
    if [ "${VELMORA_REPRODUCIBLE_DEB:-1}" = 1 ]; then
        second=$(second_folder "$BUILD_DIR" "$other/source")
        build dev
        (cd "$BUILD_DIR" && cpack -G DEB)
        cmake -S "$other/source" -B "$second" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
        cmake --build "$second" -j "$JOBS"
        (cd "$second" && cpack -G DEB)
        local deb=velmora_${version}_$(dpkg --print-architecture).deb
        same_package "$BUILD_DIR/$deb" "$second/$deb" || failed=1
        say "Debian package compared after $((SECONDS - started)) s"
    fi

    if [ "${VELMORA_REPRODUCIBLE_WINDOWS:-1}" = 1 ]; then
        local windows_started=$SECONDS
        install_missing "${WINDOWS_PACKAGES[@]}"
        local zip=velmora-$version-win64.zip
        if [ -f "$WINDOWS_BUILD_DIR/build.ninja" ]; then
            resources_for_source_date "$WINDOWS_BUILD_DIR"
            cmake --build "$WINDOWS_BUILD_DIR" -j 2
        else
            windows_build . "$WINDOWS_BUILD_DIR"
        fi
        (cd "$WINDOWS_BUILD_DIR" && cpack -G ZIP)
        # The editions' host program is a build tool, not shipped: build one's serves both.
        local host; host=$(cd "$WINDOWS_BUILD_DIR-host-tools" && pwd)
        second=$(second_folder "$WINDOWS_BUILD_DIR" "$other/source")
        (cd "$other/source" && VELMORA_EDITIONS_HOST=$host windows_build . "$second" -DBUILD_TESTING=OFF)
        (cd "$second" && cpack -G ZIP)
        same_package "$WINDOWS_BUILD_DIR/$zip" "$second/$zip" || failed=1
        say "Windows zip compared after $((SECONDS - windows_started)) s"
    fi
    say "reproducible builds checked in $((SECONDS - started)) s"
    if [ $failed = 0 ]; then
        rm -rf "$other"
    else
        say "build two kept in $other"
    fi
    return $failed
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    sanitize) cmd_sanitize ;;
    tsan) cmd_tsan ;;
    nowrite) cmd_nowrite ;;
    atspi) cmd_atspi ;;
    speech) cmd_speech ;;
    orca) cmd_orca ;;
    soak) cmd_soak ;;
    bench) cmd_bench ;;
    licences) cmd_licences ;;
    format) cmd_format "${2:-}" ;;
    package) cmd_package ;;
    windows) cmd_windows ;;
    reproducible) cmd_reproducible ;;
    *) echo "usage: ./dev.sh run | test | sanitize | tsan | nowrite | atspi | speech | orca | soak | bench | licences | format | package | windows | reproducible" >&2; exit 2 ;;
esac
