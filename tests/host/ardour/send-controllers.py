#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A JACK MIDI client that plays controllers, as a fader box or a keyboard's knobs do: on its port
# "controllers:out", controller 7 on channel 1 rising from 0 to 127, then 74 on channel 16 falling
# from 127 to 0, in steps of 4, one change every 50 ms, then nothing. (VST3 hosts hand a plug-in
# one value per controller per block: changes closer than a block would reach it as the last.) Starts once its port has as many
# connections as the first argument says (1 unless given); runs until killed.
import struct
import sys
import threading
import time

import jack

client = jack.Client("controllers", no_start_server=True)
port = client.midi_outports.register("out")
pending = []
lock = threading.Lock()


@client.set_process_callback
def process(frames):
    port.clear_buffer()
    # One change a period at most, however late this script's thread queues them: a host
    # keeps one value per controller per period.
    with lock:
        if pending:
            port.write_midi_event(0, pending.pop(0))


with client:
    listeners = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    while len(port.connections) < listeners:
        time.sleep(0.05)
    time.sleep(0.5)
    values = list(range(0, 128, 4)) + [127]
    changes = [(0xB0, 7, v) for v in values] + [(0xBF, 74, v) for v in reversed(values)]
    for status, number, value in changes:
        with lock:
            pending.append(struct.pack("3B", status, number, value))
        time.sleep(0.05)
    while True:
        time.sleep(1.0)
