#!/usr/bin/env bash
# The built Tarnel.vst3 in Ardour, a DAW with a VST3 host of its own: Ardour's scanner must index
# it as Tarnel describes itself, and two headless Ardour processes (on a dummy JACK server of
# their own) insert it and run it, switch it off and save, then load the session back.
# Usage: run-in-ardour.sh path/to/Tarnel.vst3
set -euo pipefail

bundle="$(realpath "${1:?usage: run-in-ardour.sh Tarnel.vst3}")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
jack_pid=""

cleanup() {
    if [ -n "$jack_pid" ]; then
        kill "$jack_pid" 2> /dev/null || true
        wait "$jack_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A home of its own: Ardour finds plug-ins in ~/.vst3 and keeps its caches under ~/.cache.
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
ln -s "$bundle" "$HOME/.vst3/Tarnel.vst3"

export JACK_DEFAULT_SERVER="tarnel-test-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
jack_pid=$!
timeout 20 jack_wait -w > /dev/null 2>&1 || fail "the dummy JACK server did not start: $(cat "$work/jackd.log")"

echo "== Ardour's VST3 scanner"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Tarnel.vst3" \
    || fail "the scanner rejects the bundle"
cache="$(find "$HOME/.cache" -name '*.v3i' | head -n 1)"
[ -n "$cache" ] || fail "the scanner wrote no cache entry"
cat "$cache"
for expected in 'uid="ABCDEF019182FAEB4B6C767254616E6C"' 'name="Tarnel"' 'vendor="KELVOR"' \
                'category="Instrument|Tools"' 'version="1.3.4"' 'n_inputs="0"' 'n_outputs="2"' \
                'n_midi_inputs="1"' 'n_midi_outputs="1"'; do
    grep -qF "$expected" "$cache" || fail "the scanner's entry lacks $expected"
done

run_session() {
    local script="$1" output="$work/$1.out"
    TARNEL_SESSION="$work/session" timeout 120 ardour7-lua "$here/$script" > "$output" 2>&1 \
        || { cat "$output"; fail "$script ended with an error"; }
    grep -vF "buffer of size" "$output"
}

echo "== A new session: insert, run, switch off, save"
created="$(run_session CreateSession.lua)"
echo "$created"
grep -qx "inserted Tarnel KELVOR Enabled 1.0" <<< "$created" || fail "Tarnel was not inserted with Enabled on"
grep -q "^processed " <<< "$created" || fail "Ardour did not run Tarnel"
grep -qx "switched 0.0" <<< "$created" || fail "Enabled did not switch off"
grep -qx "saved" <<< "$created" || fail "the session was not saved"

echo "== The saved session, loaded again"
loaded="$(run_session LoadSession.lua)"
echo "$loaded"
grep -qx "loaded Tarnel 0.0" <<< "$loaded" || fail "Tarnel did not come back switched off"
grep -qx "closed" <<< "$loaded" || fail "the session did not close"

echo "PASSED: Ardour scans, inserts, runs, saves and restores Tarnel"
