#!/usr/bin/env bash
# Velmora's developer commands. On a fresh Debian 12 machine each one installs
# what is missing (apt-get as root, sudo otherwise), builds, and does its job.
#   ./dev.sh run     build and start the reader
#   ./dev.sh test    build with warnings as errors and run every test headless
#   ./dev.sh sanitize  every test under ASan, UBSan and LSan, then a short fuzz run
#   ./dev.sh nowrite   trace the reader: no file written, no network socket
#   ./dev.sh atspi     a real AT-SPI client (pyatspi) walks the running reader
#   ./dev.sh speech    read-aloud through speech-dispatcher and espeak-ng, no sound card needed
#   ./dev.sh soak      10,000 selections under LeakSanitizer, memory growth checked
#   ./dev.sh bench     benchmarks against their floors, with ratios
#   ./dev.sh package   staged install checked and validated, then the .deb
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

BUILD_DIR=${VELMORA_BUILD_DIR:-build}
# qt6-speech-dev's header includes QtQmlIntegration, which only qt6-declarative-dev ships.
# OpenCC for Traditional display; Unihan (unicode-data) and python3 make the pinyin table.
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libgl-dev
                qt6-speech-dev qt6-declarative-dev libopencc-dev unicode-data python3)
# A CJK face so the text never shows as boxes; Chinese for Qt's own dialogs.
RUN_PACKAGES=(fonts-wqy-microhei qt6-translations-l10n)
# Reading aloud in Mandarin: Qt's speech-dispatcher plugin and espeak-ng's voices.
SPEECH_PACKAGES=(qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
                 speech-dispatcher-audio-plugins libao4)
ACCESSIBILITY_TOOL_PACKAGES=(at-spi2-core python3-pyatspi dbus)
SANITIZE_PACKAGES=(clang libclang-rt-14-dev)
DESKTOP_TOOL_PACKAGES=(xvfb xauth x11-utils xdotool strace fontconfig)
PACKAGE_PACKAGES=(dpkg-dev desktop-file-utils appstream file)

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

# Warnings are errors only in the test build; a later run build turns it off.
build() {
    local dir=$1
    shift
    register_textconv
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_COMPILE_WARNING_AS_ERROR="${WERROR:-OFF}" "$@"
    cmake --build "$dir" -j "$(nproc)"
}

# Sanitizer runs stop at the first error and report leaks at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmd_run() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SPEECH_PACKAGES[@]}"
    build "$BUILD_DIR"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "no display found: Velmora is a desktop program; start it from a desktop session, or try it with: xvfb-run $BUILD_DIR/src/velmora"
        exit 1
    fi
    exec "$BUILD_DIR/src/velmora"
}

cmd_test() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
    WERROR=ON build "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure
}

cmd_sanitize() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
    build "$BUILD_DIR-asan" -DVELMORA_SANITIZE=ON
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR-asan" --output-on-failure
    build "$BUILD_DIR-fuzz" -DVELMORA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
    local corpus; corpus=$(mktemp -d)
    cp tests/fuzz/corpus/* "$corpus"/
    "$BUILD_DIR-fuzz/tests/fuzz/fuzz_display" "$corpus" -max_total_time="${FUZZ_SECONDS:-60}" \
        -max_len=4096 -print_final_stats=1
    rm -rf "$corpus"
}

cmd_nowrite() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${DESKTOP_TOOL_PACKAGES[@]}"
    build "$BUILD_DIR"
    tests/nowrite.sh "$BUILD_DIR"
}

cmd_atspi() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${DESKTOP_TOOL_PACKAGES[@]}" \
        "${ACCESSIBILITY_TOOL_PACKAGES[@]}"
    build "$BUILD_DIR"
    tests/atspi.sh "$BUILD_DIR"
}

cmd_speech() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SPEECH_PACKAGES[@]}"
    build "$BUILD_DIR"
    tests/speech.sh "$BUILD_DIR"
}

cmd_soak() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
    # Memory growth in the plain build, leaks in the sanitizer build.
    build "$BUILD_DIR"
    "$BUILD_DIR/bench/velmora-soak"
    build "$BUILD_DIR-asan" -DVELMORA_SANITIZE=ON
    "$BUILD_DIR-asan/bench/velmora-soak"
}

cmd_bench() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${DESKTOP_TOOL_PACKAGES[@]}"
    build "$BUILD_DIR"
    "$BUILD_DIR/bench/velmora-bench"
    echo
    bench/actions.sh "$BUILD_DIR" "${ACTION_REPS:-15}"
    echo
    bench/startup.sh "$BUILD_DIR" "${STARTUP_RUNS:-7}"
}

cmd_package() {
    install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build "$BUILD_DIR"
    local stage="$BUILD_DIR/stage"
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$BUILD_DIR" --prefix /usr
    # The staged tree must be exactly the expected one.
    diff -u tests/install-tree.txt <(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    desktop-file-validate "$stage"/usr/share/applications/*.desktop
    appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml
    (cd "$BUILD_DIR" && cpack -G DEB)
    ls "$BUILD_DIR"/velmora_*.deb
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    sanitize) cmd_sanitize ;;
    nowrite) cmd_nowrite ;;
    atspi) cmd_atspi ;;
    speech) cmd_speech ;;
    soak) cmd_soak ;;
    bench) cmd_bench ;;
    package) cmd_package ;;
    *) echo "usage: ./dev.sh run | test | sanitize | nowrite | atspi | speech | soak | bench | package" >&2; exit 2 ;;
esac
