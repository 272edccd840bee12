#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The note hold engine built for arm64 gives the same bytes as the x86-64 build: tarnel_midifile
# of both builds on the loop demonstration's clip (one 4/4 bar at 120 BPM, C4 drawn to its end,
# looped four times: one note comes out), and on a clip whose timing lands between samples (an
# odd tempo, re-struck notes 29 and 30 ticks, about 29.4 and 30.4 ms, after their note-off,
# either side of the 30 ms window), where a different rounding of ticks to samples would show.
# Usage: check-midifile-arm64.sh QEMU ARM64_TARNEL_MIDIFILE X86_64_TARNEL_MIDIFILE
set -euo pipefail

qemu="${1:?usage: check-midifile-arm64.sh QEMU arm64-tool x86-64-tool}"
arm64_tool="$2"
native_tool="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

[ -x "$native_tool" ] || fail "no x86-64 $native_tool: build it first (tools/build.sh)"
readelf -h "$arm64_tool" | grep -q "Machine:.*AArch64" || fail "$arm64_tool is not an arm64 program"

python3 - "$work" << 'PY'
import struct, sys

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)

def smf(division, events):
    # events: (tick, bytes), in order; End of Track at the last tick.
    track, last = b"", 0
    for tick, data in events:
        track += vlq(tick - last) + data
        last = tick
    track += vlq(0) + b"\xff\x2f\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division)
            + b"MTrk" + struct.pack(">I", len(track)) + track)

def tempo(us):
    return b"\xff\x51\x03" + us.to_bytes(3, "big")

bar = 4 * 96
loopdemo = smf(96, [(0, tempo(500000)), (0, b"\xff\x58\x04\x04\x02\x18\x08"),
                    (0, b"\x90\x3c\x64"), (bar, b"\x80\x3c\x40")])

odd = smf(480, [(0, tempo(486000)),
                (0, b"\x90\x3c\x64"), (0, b"\x91\x40\x50"),
                (700, b"\x80\x3c\x40"), (729, b"\x90\x3c\x64"),
                (900, b"\x81\x40\x00"), (930, b"\x91\x40\x50"),
                (1000, tempo(333333)), (1500, b"\x80\x3c\x40"), (1777, b"\x81\x40\x00")])

open(sys.argv[1] + "/loopdemo.mid", "wb").write(loopdemo)
open(sys.argv[1] + "/odd-timing.mid", "wb").write(odd)
PY

# Note-ons (velocity above 0) in a type 0 file of one track.
note_ons() {
    python3 - "$1" << 'PY'
import sys
data = open(sys.argv[1], "rb").read()
i, ons, status = 22, 0, 0
while i < len(data):
    while data[i] & 0x80:
        i += 1
    i += 1
    if data[i] == 0xFF:
        length = data[i + 2]
        i += 3 + length
        continue
    if data[i] & 0x80:
        status = data[i]
        i += 1
    if status >> 4 in (0xC, 0xD):
        i += 1
        continue
    if status >> 4 == 0x9 and data[i + 1] > 0:
        ons += 1
    i += 2
print(ons)
PY
}

check() {
    local clip="$1" loops="$2" expected_ons="$3"
    local started=$SECONDS
    "$qemu" "$arm64_tool" "$work/$clip.mid" "$work/$clip-arm64.mid" --loops "$loops" \
        || fail "the arm64 tool failed on $clip.mid"
    local arm64_seconds=$((SECONDS - started))
    "$native_tool" "$work/$clip.mid" "$work/$clip-x86_64.mid" --loops "$loops" \
        || fail "the x86-64 tool failed on $clip.mid"
    cmp "$work/$clip-arm64.mid" "$work/$clip-x86_64.mid" \
        || fail "$clip.mid looped $loops times: arm64 and x86-64 differ"
    local ons
    ons="$(note_ons "$work/$clip-arm64.mid")"
    [ "$ons" = "$expected_ons" ] || fail "$clip.mid looped $loops times gives $ons note-ons, not $expected_ons"
    echo "$clip.mid looped $loops times: $(stat -c %s "$work/$clip-arm64.mid") bytes, $ons note-ons, the same on arm64 (${arm64_seconds} s under qemu) and x86-64"
}

check loopdemo 4 1
# C4 and E4 start; C4 re-struck inside the window is held, E4 outside it plays again. At each
# loop point E4, which ends there, is held, C4, ended long before, starts again: 3 + 2 + 2.
check odd-timing 3 7

echo "PASSED: tarnel_midifile gives the same bytes on arm64 as on x86-64"
