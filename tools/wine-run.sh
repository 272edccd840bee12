#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows x64 program under Wine, in the prefix WINEPREFIX names (made on first use).
# The build's tests run through here; Wine's own chatter is off unless WINEDEBUG says otherwise.
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix to use}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"

# Windows always has a display; Wine without an X server has none, and JUCE's windowing fails
# on that (it finds no display output). A virtual X server stands in for it.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    exec xvfb-run -a "$0" "$@"
fi

wine="$(command -v wine64 || true)"
wine="${wine:-/usr/lib/wine/wine64}"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$wine" wineboot -i
        fi
    ) 9> "$WINEPREFIX.lock"
fi

exec "$wine" "$@"
