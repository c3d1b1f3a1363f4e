# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the start-up benchmarks: fonts_only NAME DIR... writes a
# fontconfig set-up under $work that sees only the given font folders (and
# DejaVu), makes its cache first, and prints its path.
fonts_only() {
    local name=$1; shift
    mkdir -p "$work/$name"
    {
        echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
        for dir in "$@"; do echo "<dir>$dir</dir>"; done
        echo '<dir>/usr/share/fonts/truetype/dejavu</dir>'
        echo "<cachedir>$work/$name/cache</cachedir></fontconfig>"
    } >"$work/$name/fonts.conf"
    FONTCONFIG_FILE="$work/$name/fonts.conf" fc-cache >/dev/null 2>&1 || true
    echo "$work/$name/fonts.conf"
}
