#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the network and mount namespaces that run-conditions.sh makes with unshare: brings
# loopback up, binds the given files over the machine's own (inside these namespaces only),
# adds the firewall rule, starts the fake network, runs the command, then stops the fake network
# (the namespaces live on as long as a process is left in them).
#
#     in-namespace.sh RUN_DIR MODE RULE [FILE=TARGET ...] -- COMMAND...
#
# MODE is a fake_network.py mode or "-"; RULE is "drop" (packets to port 443 dropped) or "-".
set -u
run="$1"; mode="$2"; rule="$3"
shift 3

mount --make-rprivate /
ip link set lo up

while [ "$1" != -- ]; do
    mount --bind "${1%%=*}" "${1#*=}"
    shift
done
shift

[ "$rule" = drop ] && iptables -A INPUT -p tcp --dport 443 -j DROP

if [ "$mode" != - ]; then
    python3 "$(dirname "$0")/fake_network.py" "$mode" > "$run/server.out" &
    server=$!

    for _ in $(seq 100); do
        grep -q ready "$run/server.out" 2> /dev/null && break
        sleep 0.05
    done
fi

"$@"
status=$?

if [ -n "${server:-}" ]; then
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
fi

exit "$status"
