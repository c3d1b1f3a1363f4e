#!/usr/bin/env bash
# Velmora's developer commands. On a fresh Debian 12 machine each one installs
# what is missing (apt-get as root, sudo otherwise), builds, and does its job.
#   ./dev.sh run     build and start the reader
#   ./dev.sh test    build with warnings as errors and run every test headless
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

BUILD_DIR=${VELMORA_BUILD_DIR:-build}
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libgl-dev)
FONT_PACKAGES=(fonts-wqy-microhei)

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

build() {
    # Lets git diff show the code page 936 texts as readable lines.
    if [ -d .git ]; then git config diff.cp936.textconv tools/cp936-textconv || true; fi
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

cmd_run() {
    install_missing "${BUILD_PACKAGES[@]}" "${FONT_PACKAGES[@]}"
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "no display found: Velmora is a desktop program; start it from a desktop session, or try it with: xvfb-run $BUILD_DIR/src/velmora"
        exit 1
    fi
    exec "$BUILD_DIR/src/velmora"
}

cmd_test() {
    install_missing "${BUILD_PACKAGES[@]}" "${FONT_PACKAGES[@]}"
    build -DVELMORA_WERROR=ON
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    *) echo "usage: ./dev.sh run | test" >&2; exit 2 ;;
esac
