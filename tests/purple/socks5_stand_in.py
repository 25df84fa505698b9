#!/usr/bin/env python3
"""A SOCKS5 proxy for the tests that resolves host names on its own side.

    socks5_stand_in.py --log FILE [--name NAME=ADDRESS]...

Listens on a free loopback port and prints "READY <port>". Accepts no
authentication or any user name and password. A CONNECT to an IPv4 address
goes there; one to a host name goes to the address --name gives it, and is
refused when none does (nothing is looked up here either). Each request is
logged as "<address type> <host> <port>" (1: IPv4, 3: a host name), then the
bytes are relayed both ways until either side closes.
"""
import argparse
import ipaddress
import socket
import struct
import sys
import threading


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def relay(source, sink):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            sink.sendall(chunk)
    except OSError:
        pass
    for sock in (source, sink):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client, names, log, lock):
    try:
        version, count = read_exactly(client, 2)
        methods = read_exactly(client, count)
        if version != 5:
            return
        method = 0 if 0 in methods else 2 if 2 in methods else 0xFF
        client.sendall(bytes([5, method]))
        if method == 2:
            read_exactly(client, 1)
            read_exactly(client, read_exactly(client, 1)[0])
            read_exactly(client, read_exactly(client, 1)[0])
            client.sendall(b"\x01\x00")
        elif method != 0:
            return
        _, command, _, kind = read_exactly(client, 4)
        if kind == 1:
            host = str(ipaddress.IPv4Address(read_exactly(client, 4)))
        elif kind == 3:
            host = read_exactly(client, read_exactly(client, 1)[0]).decode()
        else:
            client.sendall(b"\x05\x08\x00\x01" + bytes(6))
            return
        port = struct.unpack("!H", read_exactly(client, 2))[0]
        with lock:
            log.write("%d %s %d\n" % (kind, host, port))
            log.flush()
        try:
            address = names.get(host) or str(ipaddress.IPv4Address(host))
        except ValueError:
            address = None
        if command != 1 or address is None:
            client.sendall(b"\x05\x04\x00\x01" + bytes(6))  # host unreachable
            return
        upstream = socket.create_connection((address, port), timeout=10)
        upstream.settimeout(None)
        client.sendall(b"\x05\x00\x00\x01" + bytes(6))
        threading.Thread(target=relay, args=(upstream, client), daemon=True).start()
        relay(client, upstream)
    except (OSError, ConnectionError, ValueError):
        pass
    finally:
        client.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--name", action="append", default=[])
    args = parser.parse_args()
    names = dict(entry.split("=", 1) for entry in args.name)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    lock = threading.Lock()
    with open(args.log, "a") as log:
        print("READY %d" % server.getsockname()[1], flush=True)
        while True:
            client, _ = server.accept()
            threading.Thread(target=serve, args=(client, names, log, lock), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
