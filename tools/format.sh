#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats the tree's C++ sources with .clang-format, using Debian's clang-format (14). This is the
# one way the tree is formatted; with --check it changes nothing, lists the files that differ and
# exits 1. Only files of ours tracked by git are touched: the JUCE patches in cmake/juce-patches
# keep JUCE's own layout, and third-party code never enters the list.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format > /dev/null; then
    echo "clang-format is missing: apt-get install clang-format" >&2
    exit 2
fi

# Files that carry our licence line, so anything vendored later stays out without a rule here.
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:cmake/juce-patches/**' \
                         | xargs -r grep -l 'SPDX-License-Identifier: GPL-3.0-or-later')

if [ "${1:-}" = "--check" ]; then
    unformatted=()

    for file in "${files[@]}"; do
        if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
            unformatted+=("$file")
        fi
    done

    if [ "${#unformatted[@]}" -gt 0 ]; then
        echo "not formatted (run tools/format.sh):" >&2
        printf '  %s\n' "${unformatted[@]}" >&2
        exit 1
    fi

    echo "formatting: ${#files[@]} files checked"
    exit 0
fi

clang-format -i "${files[@]}"
echo "formatted ${#files[@]} files"
