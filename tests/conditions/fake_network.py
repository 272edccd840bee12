#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The network a studio machine may have, played on loopback inside the test's own namespace.

    fake_network.py MODE

dns-silent    a resolver on 127.0.0.1:53 that reads every query and answers none
dns-nxdomain  a resolver on 127.0.0.1:53 that answers every query with "no such name"
silent        a server on 127.0.0.1:443 that accepts and never says a word (a TLS server
              that stays silent after the client's hello)
captive       a server on 127.0.0.1:443 that answers anything with 200 and an HTML page
trickle       a server on 127.0.0.1:443 that sends a byte a second
tls           the maker's service over TLS on 127.0.0.1:443 (certificate and key named by
              FAKE_TLS_CERT and FAKE_TLS_KEY): the feed, and 200 with {"ok": true} to anything else

Runs until killed; prints "ready" once it listens.
"""
import os
import socket
import ssl
import sys
import threading
import time


def dns(answer):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 53))
    print("ready", flush=True)
    while True:
        query, peer = sock.recvfrom(4096)
        if answer and len(query) >= 12:
            # Same id and question; response, recursion available, NXDOMAIN; no records.
            reply = query[:2] + b"\x81\x83" + query[4:6] + b"\x00\x00\x00\x00\x00\x00" + query[12:]
            sock.sendto(reply, peer)


def serve(handler):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 443))
    server.listen(256)
    print("ready", flush=True)
    while True:
        connection, _ = server.accept()
        threading.Thread(target=handler, args=(connection,), daemon=True).start()


def silent(connection):
    try:
        while connection.recv(4096):
            pass
    except OSError:
        pass


def captive(connection):
    page = b"<html><body>Sign in to continue</body></html>"
    try:
        connection.recv(4096)
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                           + str(len(page)).encode() + b"\r\nConnection: close\r\n\r\n" + page)
        connection.close()
    except OSError:
        pass


def trickle(connection):
    try:
        connection.recv(4096)
        while True:
            connection.sendall(b"\x16")
            time.sleep(1)
    except OSError:
        pass


def tls(connection):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.environ["FAKE_TLS_CERT"], os.environ["FAKE_TLS_KEY"])
    try:
        with context.wrap_socket(connection, server_side=True) as secure:
            secure.recv(65536)
            body = b'{"latest_version": "9.0", "download_url": "https://kelvor.example/dl", "ok": true}'
            secure.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                           + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)
    except (OSError, ssl.SSLError):
        pass


modes = {
    "dns-silent": lambda: dns(False),
    "dns-nxdomain": lambda: dns(True),
    "silent": lambda: serve(silent),
    "captive": lambda: serve(captive),
    "trickle": lambda: serve(trickle),
    "tls": lambda: serve(tls),
}

if len(sys.argv) != 2 or sys.argv[1] not in modes:
    sys.exit(__doc__)

modes[sys.argv[1]]()
