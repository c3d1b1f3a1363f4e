#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of code carries its licence in its own header, so a file copied
# out of the tree still says what it is. Content, data and generated files
# are declared in .reuse/dep5 instead.
#   tools/spdx-headers.sh          list code files without a header (exit 1 if any)
#   tools/spdx-headers.sh --add    give them the house header
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t code < <(git ls-files '*.cpp' '*.h' '*.sh' '*.py' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
                    .ci/run tools/cp936-textconv)
missing=()
for f in "${code[@]}"; do
    [[ -f $f ]] || continue
    head -n 8 "$f" | grep -q 'SPDX-License-Identifier:' || missing+=("$f")
done
if [[ ${1:-} == --add ]]; then
    ((${#missing[@]})) || exit 0
    reuse annotate --copyright 'Velmora maintainers <velmora@tarsilo.example>' --year 2026 \
        --license GPL-3.0-or-later --style python --skip-existing \
        $(printf '%s\n' "${missing[@]}" | grep -E '^(\.ci/run|tools/cp936-textconv)$' || true) >/dev/null
    others=$(printf '%s\n' "${missing[@]}" | grep -vE '^(\.ci/run|tools/cp936-textconv)$' || true)
    [[ -z $others ]] || reuse annotate --copyright 'Velmora maintainers <velmora@tarsilo.example>' --year 2026 \
        --license GPL-3.0-or-later --skip-existing $others >/dev/null
    exec "$0"
fi
if ((${#missing[@]})); then
    printf 'no SPDX header: %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "spdx-headers: ${#code[@]} code files, each with its licence header"
