#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The host's calls timed on the networks a studio machine may have: each condition in network
# and mount namespaces of its own (loopback only; /etc/hosts and /etc/resolv.conf replaced inside
# them, never the machine's own), for each number of instances.
#
#     run-conditions.sh DRIVER SERVICE_HOST [INSTANCES...]   (default 1 16 64)
#
# Needs root for the namespaces; exits 77 (skipped) without it. Fails when a call keeps the
# host's thread blocked (asleep or waiting on something, as against running or waiting for a
# CPU, which a busy machine stretches) longer than TARNEL_CONDITIONS_LIMIT_MS (default 250; a
# wait for the network here lasts seconds), or when a run does not end cleanly.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
driver="$1"
service_host="$2"
shift 2
counts=("${@:-}")
[ -z "${counts[0]}" ] && counts=(1 16 64)
limit="${TARNEL_CONDITIONS_LIMIT_MS:-250}"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: the network conditions need root to make network and mount namespaces"
    exit 77
fi

for tool in unshare ip iptables python3 openssl; do
    if ! command -v "$tool" > /dev/null; then
        echo "FAILED: $tool is missing (tools/setup-debian.sh installs it)"
        exit 1
    fi
done

# name: what the service host resolves to, a fake_network.py mode, and a firewall rule.
conditions=(
    "dns-silent    dns    dns-silent"
    "nxdomain      dns    dns-nxdomain"
    "refused       local  -"
    "dropped       local  -            drop"
    "tls-silent    local  silent"
    "captive       local  captive"
    "trickle       local  trickle"
)

failures=0

# Reports a run that did not end cleanly, with what it printed on stderr.
check() {
    local status="$1" run="$2" what="$3"
    [ "$status" -eq 0 ] && return 0
    echo "FAILED: $what ended with status $status"
    sed 's/^/    /' "$run/stderr" | tail -20
    failures=$((failures + 1))
    return 1
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '%-10s %3s  %s\n' condition n "the longest call of each kind on the host's thread, and the longest time one was blocked"

for condition in "${conditions[@]}"; do
    read -r name resolve mode rule <<< "$condition"

    for count in "${counts[@]}"; do
        run="$work/$name-$count"
        mkdir -p "$run/home"
        echo "127.0.0.1 localhost" > "$run/hosts"
        [ "$resolve" = local ] && echo "127.0.0.1 $service_host" >> "$run/hosts"
        printf 'nameserver 127.0.0.1\noptions timeout:3 attempts:1\n' > "$run/resolv.conf"

        TARNEL_CONDITIONS_LIMIT_MS="$limit" unshare --net --mount --fork \
            "$here/in-namespace.sh" "$run" "$mode" "${rule:--}" \
            "$run/hosts=/etc/hosts" "$run/resolv.conf=/etc/resolv.conf" -- \
            env HOME="$run/home" DISPLAY= timeout 180 "$driver" "$count" "$name" 2> "$run/stderr"
        check $? "$run" "$name with $count instances"
    done
done

# A host that quits in a hurry: exit() with an instance alive, at moments spread over the first
# half second, while the maker's service answers over TLS (its certificate trusted inside the
# namespace only) and the update check's result is being written.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$service_host" \
    -addext "subjectAltName=DNS:$service_host" \
    -keyout "$work/key.pem" -out "$work/cert.pem" > /dev/null 2>&1
exits=0

for delay in $(seq 0 20 500); do
    run="$work/exit-$delay"
    mkdir -p "$run/home"
    printf '127.0.0.1 localhost\n127.0.0.1 %s\n' "$service_host" > "$run/hosts"

    FAKE_TLS_CERT="$work/cert.pem" FAKE_TLS_KEY="$work/key.pem" unshare --net --mount --fork \
        "$here/in-namespace.sh" "$run" tls - \
        "$run/hosts=/etc/hosts" "$work/cert.pem=/etc/ssl/certs/ca-certificates.crt" -- \
        env HOME="$run/home" DISPLAY= timeout 60 "$driver" 1 exit --exit-after "$delay" 2> "$run/stderr"
    check $? "$run" "exit() ${delay} ms after creating an instance" && exits=$((exits + 1))
done

echo "exit() with an instance alive: $exits clean endings out of $(seq 0 20 500 | wc -l)"

if [ "$failures" -ne 0 ]; then
    echo "$failures runs failed"
    exit 1
fi

echo "every run ended cleanly, no call blocked for more than ${limit} ms"
