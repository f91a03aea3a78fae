#!/usr/bin/python3
"""A database server that wants the password itself, as someone in between a seller and the
auction house would: no real MariaDB can be made to ask for it whatever the client's account.

It greets like MariaDB, offers TLS only with --cert (with that certificate), and asks for the
plugin "mysql_clear_password" in its greeting (with --switch: for the usual one there, and for
the other by an authentication switch once the client has answered). Every byte a client sends after the greeting (decrypted, when it
took TLS) is appended to --log, raw, so a test can look for the password there; then the login is
refused. One connection at a time, until SIGTERM.
"""
import argparse
import os
import signal
import socket
import ssl
import struct

CLIENT_LONG_PASSWORD = 0x1
CLIENT_LONG_FLAG = 0x4
CLIENT_CONNECT_WITH_DB = 0x8
CLIENT_PROTOCOL_41 = 0x200
CLIENT_SSL = 0x800
CLIENT_TRANSACTIONS = 0x2000
CLIENT_SECURE_CONNECTION = 0x8000
CLIENT_MULTI_STATEMENTS = 0x10000
CLIENT_MULTI_RESULTS = 0x20000
CLIENT_PLUGIN_AUTH = 0x80000
CLEAR = b"mysql_clear_password"


def packet(seq, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([seq & 0xFF]) + payload


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_packet(conn, log):
    head = read_exact(conn, 4)
    body = read_exact(conn, int.from_bytes(head[:3], "little"))
    with open(log, "ab") as f:
        f.write(head + body)
    return head[3], body


def greeting(tls, plugin):
    caps = (CLIENT_LONG_PASSWORD | CLIENT_LONG_FLAG | CLIENT_CONNECT_WITH_DB | CLIENT_PROTOCOL_41
            | CLIENT_TRANSACTIONS | CLIENT_SECURE_CONNECTION | CLIENT_MULTI_STATEMENTS
            | CLIENT_MULTI_RESULTS | CLIENT_PLUGIN_AUTH | (CLIENT_SSL if tls else 0))
    scramble = os.urandom(20)
    return (b"\x0a" + b"10.11.0-MariaDB\x00" + struct.pack("<I", 7) + scramble[:8] + b"\x00"
            + struct.pack("<H", caps & 0xFFFF) + b"\x08" + struct.pack("<H", 2)
            + struct.pack("<H", caps >> 16) + bytes([21]) + b"\x00" * 10 + scramble[8:] + b"\x00"
            + plugin + b"\x00")


def plugin_of(response):
    """The plugin a handshake response names: its last NUL-terminated text."""
    parts = response.rstrip(b"\x00").split(b"\x00")
    return parts[-1] if parts else b""


def serve(conn, tls_context, log, switch):
    plugin = b"mysql_native_password" if switch else CLEAR
    conn.sendall(packet(0, greeting(tls_context is not None, plugin)))
    seq, body = read_packet(conn, log)
    if tls_context is not None and len(body) == 32:  # the client's request for TLS
        conn = tls_context.wrap_socket(conn, server_side=True)
        seq, body = read_packet(conn, log)
    if plugin_of(body) != CLEAR:
        conn.sendall(packet(seq + 1, b"\xfe" + CLEAR + b"\x00" + os.urandom(20) + b"\x00"))
        seq, body = read_packet(conn, log)
    conn.sendall(packet(seq + 1, b"\xff" + struct.pack("<H", 1045) + b"#28000Access denied"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--address", required=True)
    ap.add_argument("--port", type=int, default=3306)
    ap.add_argument("--log", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--switch", action="store_true")
    args = ap.parse_args()
    tls_context = None
    if args.cert:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.cert, args.key)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((args.address, args.port))
    server.listen(8)
    open(args.log, "ab").close()
    while True:
        conn, _ = server.accept()
        conn.settimeout(10)
        try:
            serve(conn, tls_context, args.log, args.switch)
        except (EOFError, OSError, ssl.SSLError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
