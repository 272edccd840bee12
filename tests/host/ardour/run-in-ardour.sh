#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built Tarnel.vst3 in Ardour, a DAW with a VST3 host of its own: Ardour's scanner must index
# it as Tarnel describes itself; headless Ardour processes (on a dummy JACK server of their own)
# insert it and run it, switch it off and save, then load the session back; and a looping clip
# played live into a MIDI track with Tarnel comes out as one continuous note. Given the LV2
# bundle too, the sessions and the clip run once more with Ardour's LV2 host.
# Usage: run-in-ardour.sh path/to/Tarnel.vst3 [path/to/Tarnel.lv2]
set -euo pipefail

# JACK lists its servers in a registry in /dev/shm that every process of the user shares. A
# server killed earlier leaves its entry behind, and once the registry is full no server starts
# ("Too many servers already active"). Where it may, the test runs with a /dev/shm of its own.
if [ -z "${TARNEL_ARDOUR_OWN_SHM:-}" ] && unshare --mount --propagation private true 2> /dev/null; then
    TARNEL_ARDOUR_OWN_SHM=1 exec unshare --mount --propagation private "$0" "$@"
fi
if [ "${TARNEL_ARDOUR_OWN_SHM:-}" = 1 ]; then
    mount -t tmpfs tarnel-ardour-shm /dev/shm || echo "a /dev/shm of its own could not be mounted; JACK shares the user's"
fi

bundle="$(realpath "${1:?usage: run-in-ardour.sh Tarnel.vst3 [Tarnel.lv2]}")"
lv2_bundle="${2:+$(realpath "$2")}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
jack_pid=""
helpers=()

cleanup() {
    for pid in "${helpers[@]}" $jack_pid; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A home of its own: Ardour finds plug-ins in ~/.vst3 and keeps its caches under ~/.cache.
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
ln -s "$bundle" "$HOME/.vst3/Tarnel.vst3"
[ -z "$lv2_bundle" ] || ln -s "$lv2_bundle" "$HOME/.lv2/Tarnel.lv2"

export TARNEL_ARDOUR_SCRIPTS="$here"
export JACK_DEFAULT_SERVER="tarnel-test-$$"
# A long client timeout: on a busy machine Ardour may answer late while it starts, and JACK
# would otherwise throw it out ("JACK HALTED").
jackd --no-realtime -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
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

# Now and then JACK drops a client while it starts ("JACK HALTED") and Ardour stops processing.
# That is the bench, not Tarnel, so such a run is tried once more.
halted() { grep -qF "JACK HALTED" "$1"; }

# Runs one Ardour script; "new" starts from an empty session folder.
run_session() {
    local script="$1" fresh="${2:-}" output="$work/$1.out"
    for attempt in 1 2; do
        [ "$fresh" = new ] && rm -rf "$work/session"
        if TARNEL_SESSION="$work/session" timeout 120 ardour7-lua "$here/$script" > "$output" 2>&1 && ! halted "$output"; then
            grep -vF "buffer of size" "$output"
            return 0
        fi
        halted "$output" && [ "$attempt" = 1 ] && echo "JACK dropped Ardour; $script once more" >&2 && continue
        cat "$output" >&2
        fail "$script ended with an error"
    done
}

# Ardour keeps an LV2 plug-in's state in files of the session: JUCE's text encoding of the
# plug-in's state block ("size.chars", six bits a character, lowest bits first). True when every
# saved state decodes to Enabled off.
lv2_states_off() {
    local states
    states="$(find "$work/session/plugins" -name state.ttl 2> /dev/null)"
    [ -n "$states" ] || return 1
    local file
    for file in $states; do
        local encoded
        encoded="$(grep -o 'StateString> "[^"]*"' "$file" | sed 's/.*"\(.*\)"/\1/')"
        awk -v s="$encoded" 'BEGIN {
            table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
            dot = index(s, "."); n = substr(s, 1, dot - 1) + 0; data = substr(s, dot + 1)
            for (i = 0; i < n; i++) b[i] = 0
            for (i = 0; i < length(data); i++) {
                v = index(table, substr(data, i + 1, 1)) - 1
                for (k = 0; k < 6; k++)
                    if (int(v / 2 ^ k) % 2 == 1) { bit = i * 6 + k; if (int(bit / 8) < n) b[int(bit / 8)] += 2 ^ (bit % 8) }
            }
            for (i = 8; i < n; i++) if (b[i] >= 32 && b[i] < 127) printf "%c", b[i]
            print ""
        }' | tee -a "$work/lv2-states.txt" | grep -qF '<PARAM id="enabled" value="0.0"/>' || return 1
    done
}

port_named() {
    local pattern="$1"
    for _ in $(seq 1 80); do
        if jack_lsp 2> /dev/null | grep -m1 -- "$pattern"; then
            return 0
        fi
        sleep 0.25
    done
    return 1
}

# A MIDI track with Tarnel listening for LISTEN seconds (MidiTrack.lua) and a MIDI source, the
# command after the first three arguments, on the JACK port SOURCE; what goes into the track
# lands in played.txt, what comes out in heard.txt. PLAYED waits until the source is done. When
# JACK drops Ardour as it starts, returns having played nothing (the caller tries again).
play_into_track() {
    local source="$1" listen="$2" played="$3"
    shift 3
    local pids=()
    rm -rf "$work/midi"
    TARNEL_LISTEN_SECONDS="$listen" TARNEL_SESSION="$work/midi" timeout 60 ardour7-lua "$here/MidiTrack.lua" \
        > "$work/midi.out" 2>&1 &
    pids+=($!)

    local track_in track_out
    track_in="$(port_named 'Clip/midi_in 1$')" || {
        halted "$work/midi.out" && { kill "${pids[@]}" 2> /dev/null || true; wait "${pids[@]}" 2> /dev/null || true; return 0; }
        cat "$work/midi.out" >&2
        fail "the MIDI track has no input"
    }
    track_out="$(port_named 'Clip/midi_out 1$')" || fail "the MIDI track has no MIDI output"

    jack_midi_dump played > "$work/played.txt" 2> /dev/null &
    pids+=($!)
    jack_midi_dump heard > "$work/heard.txt" 2> /dev/null &
    pids+=($!)
    "$@" > "$work/source.out" 2>&1 &
    pids+=($!)
    helpers+=("${pids[@]}")
    port_named '^played:input$' > /dev/null && port_named '^heard:input$' > /dev/null \
        && port_named "^$source\$" > /dev/null || fail "the MIDI tools did not start: $(cat "$work/source.out")"

    jack_connect "$track_out" heard:input
    jack_connect "$source" played:input
    jack_connect "$source" "$track_in"
    "$played"
    jack_disconnect "$source" "$track_in"
    jack_disconnect "$source" played:input
    sleep 0.5

    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
}

# The clip: one bar of half a second at 48 kHz whose note is drawn to its end, so every loop
# ends the note on the bar's last sample and starts it again on the next; six loops or so.
clip_played() {
    sleep 3
}

play_clip() {
    play_into_track clip:out 8 clip_played jack_midiseq clip 24000 0 60 23999
}

# Controllers played into the track as a fader box sends them (send-controllers.py): the
# instrument must hear each one as it was played, none lost or changed. VST3 carries them into a
# plug-in as parameters it maps them to. 66 changes, 50 ms apart, after half a second; the
# track listens long enough for all of them on a busy machine.
controllers_played() {
    for _ in $(seq 1 40); do
        [ "$(grep -c 'control change' "$work/played.txt")" -ge 66 ] && break
        sleep 0.25
    done
}

play_controllers() {
    play_into_track controllers:out 20 controllers_played "$here/send-controllers.py" 2
}

check_format() {
    local format="$1"
    export TARNEL_FORMAT="$format"

    echo "== $format: a new session: insert, run, switch off, save"
    created="$(run_session CreateSession.lua new)"
    echo "$created"
    if [ "$format" = VST3 ]; then
        grep -qx "inserted Tarnel KELVOR Enabled 1.0" <<< "$created" || fail "Tarnel was not inserted with Enabled on"
        grep -qx "switched 0.0" <<< "$created" || fail "Enabled did not switch off"
    else
        # LV2 hands over "Enabled" as a property named by a URI under Tarnel's.
        grep -q "^inserted Tarnel KELVOR property-https://.*/plugins/tarnel:enabled" <<< "$created" \
            || fail "Tarnel was not inserted with its Enabled property"
        lv2_states_off || fail "the saved LV2 state does not hold Enabled off"
    fi
    grep -q "^processed " <<< "$created" || fail "Ardour did not run Tarnel"
    grep -qx "saved" <<< "$created" || fail "the session was not saved"

    echo "== $format: the saved session, loaded again"
    loaded="$(run_session LoadSession.lua)"
    echo "$loaded"
    if [ "$format" = VST3 ]; then
        grep -qx "loaded Tarnel 0.0" <<< "$loaded" || fail "Tarnel did not come back switched off"
    else
        grep -q "^loaded Tarnel" <<< "$loaded" || fail "Tarnel did not come back"
        grep -qx "saved again" <<< "$loaded" || fail "the loaded session was not saved again"
        lv2_states_off || fail "the LV2 plug-in did not come back switched off"
    fi
    grep -qx "closed" <<< "$loaded" || fail "the session did not close"

    echo "== $format: a looping clip played into a MIDI track with Tarnel"
    play_clip
    if halted "$work/midi.out"; then
        echo "JACK dropped Ardour; the clip once more" >&2
        play_clip
    fi

    count() { grep -c "$1 (channel  0): pitch  60" "$2" || true; }
    played_ons="$(count "note on " "$work/played.txt")"
    played_offs="$(count "note off" "$work/played.txt")"
    heard_ons="$(count "note on " "$work/heard.txt")"
    heard_offs="$(count "note off" "$work/heard.txt")"
    echo "played: $played_ons note-ons, $played_offs note-offs; heard: $heard_ons note-on, $heard_offs note-off"
    [ "$played_ons" -ge 4 ] && [ "$played_offs" -ge 3 ] || fail "the clip did not loop into the track"
    [ "$heard_ons" -eq 1 ] || { cat "$work/heard.txt"; fail "the instrument heard the note start $heard_ons times"; }
    # Ardour itself may end the note once (it resolves notes when monitoring starts).
    [ "$heard_offs" -le 1 ] || { cat "$work/heard.txt"; fail "the instrument heard the note end $heard_offs times"; }

    echo "== $format: controllers played into the track"
    play_controllers
    # Now and then the source's first changes reach nobody (its client is still joining JACK):
    # nothing at all played is the bench, not Tarnel, so that is tried once more too.
    if halted "$work/midi.out" || ! grep -q 'control change' "$work/played.txt"; then
        echo "JACK dropped Ardour or the source; the controllers once more" >&2
        play_controllers
    fi

    controllers() { grep -o 'control change.*' "$1" || true; }
    controllers "$work/played.txt" > "$work/played-cc.txt"
    controllers "$work/heard.txt" > "$work/heard-cc.txt"
    echo "played: $(wc -l < "$work/played-cc.txt") controller changes; heard: $(wc -l < "$work/heard-cc.txt")"
    [ "$(wc -l < "$work/played-cc.txt")" -eq 66 ] || fail "the controllers did not reach the track: $(cat "$work/source.out" "$work/midi.out" | tail -20)"
    diff "$work/played-cc.txt" "$work/heard-cc.txt" > "$work/cc.diff" \
        || { head -20 "$work/cc.diff"; fail "the instrument did not hear the controllers as they were played"; }
}

check_format VST3
[ -z "$lv2_bundle" ] || check_format LV2

echo "PASSED: Ardour scans, inserts, runs, saves and restores Tarnel, plays a looping clip through it as one note and its controllers unchanged${lv2_bundle:+ (VST3 and LV2)}"
