#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built Tarnel.lv2 as Debian's LV2 tools read it (lilv-utils): lv2ls finds it under its URI,
# lv2info reads its name, maker and version, and its ports: a MIDI effect with one event input
# and one event output, no audio, no empty maker addresses.
# Usage: check-lv2info.sh path/to/Tarnel.lv2 URI
set -euo pipefail

bundle="$(realpath "${1:?usage: check-lv2info.sh Tarnel.lv2 URI}")"
uri="${2:?usage: check-lv2info.sh Tarnel.lv2 URI}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Only this bundle, nothing the machine has installed.
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Tarnel.lv2"
export LV2_PATH="$work/lv2"

listed="$(lv2ls)"
echo "lv2ls: $listed"
[ "$listed" = "$uri" ] || fail "lv2ls lists '$listed' instead of $uri"

info="$(lv2info "$uri")"
echo "$info"

expect() {
    grep -qE "$1" <<< "$info" || fail "lv2info shows no line matching: $1"
}

expect "^\s+Name:\s+Tarnel$"
expect "^\s+Author:\s+KELVOR$"
expect "^\s+Binary:\s+file://.*/Tarnel\.lv2/libTarnel\.so$"
expect "^\s+Extension Data:\s+http://lv2plug.in/ns/ext/state#interface$"

if grep -qE "Author (Email|Homepage)" <<< "$info"; then
    fail "the description gives the maker an address: $(grep -E 'Author (Email|Homepage)' <<< "$info")"
fi

# One block per port: index, then its type, direction and symbol.
ports="$(awk '/^\tPort [0-9]+:/ { if (p) print p; p = $2 } /Type:|AtomPort|AudioPort|ControlPort|InputPort|OutputPort/ { n = split($0, w, "#"); p = p " " w[n] } /Symbol:/ { p = p " " $2 } END { if (p) print p }' <<< "$info")"
echo "ports:"
echo "$ports"
grep -qx "0: AtomPort InputPort in" <<< "$ports" || fail "port 0 is not the event input 'in'"
grep -qx "1: AtomPort OutputPort out" <<< "$ports" || fail "port 1 is not the event output 'out'"
grep -q "AudioPort" <<< "$ports" && fail "the LV2 has audio ports; it must be a pure MIDI effect"

# The event input takes MIDI, the output gives it, and "Enabled" is a parameter the host may set.
ttl="$(cat "$bundle"/*.ttl)"
grep -q "midi:MidiEvent" <<< "$ttl" || fail "the ports do not carry MIDI"
grep -qzE "patch:writable\s+plug:enabled" <<< "$ttl" || fail "Enabled is not a writable parameter"
grep -q 'rdfs:label "Enabled"' <<< "$ttl" || fail "the parameter is not labelled Enabled"

echo "PASSED: lv2ls and lv2info read Tarnel.lv2 as $uri"
