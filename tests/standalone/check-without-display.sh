#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Standalone app started with no display, as from a remote shell: --help and --version
# answer, and a plain start says in one line that a graphical session is needed and ends with
# 1, never a crash.
#
#     tests/standalone/check-without-display.sh APP VERSION
set -uo pipefail

app="$1"
version="$2"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

failures=0
check() {
    if [ "$2" != "$3" ]; then
        echo "FAILED: $1: expected [$3], got [$2]"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout 30 "$app" "$@" > "$home/out" 2> "$home/err"
    echo $?
}

check "--version ends with 0" "$(run --version)" 0
check "--version names the app and its version" "$(cat "$home/out")" "Tarnel $version"

check "--help ends with 0" "$(run --help)" 0
check "--help starts with the usage" "$(head -n 1 "$home/out" | cut -d' ' -f1)" "Usage:"
check "--help writes no error" "$(cat "$home/err")" ""

check "a start without a display ends with 1" "$(run)" 1
check "it writes nothing on standard output" "$(cat "$home/out")" ""
check "it says so in one line" "$(wc -l < "$home/err")" 1
check "the line names the need" "$(grep -c 'needs a graphical session' "$home/err")" 1

[ "$failures" -eq 0 ]
