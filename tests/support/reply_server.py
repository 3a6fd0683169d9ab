#!/usr/bin/env python3
"""Usage: reply_server.py BODY_FILE COMMAND...

Answers every HTTP request on a free loopback port with BODY_FILE as a 200 reply, runs COMMAND with the
port in WDMR_REPLY_PORT, and exits with COMMAND's status. A native process: under wine, a blocking send to
a client that has exited never returns, so a server inside wine would stall on the first client that
fails mid-reply."""
import os
import socket
import subprocess
import sys
import threading


def answer(connection, reply):
    with connection:
        try:
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = connection.recv(65536)
                if not chunk:
                    return
                data += chunk
            head, _, body = data.partition(b"\r\n\r\n")
            length = 0
            for line in head.split(b"\r\n")[1:]:
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            while len(body) < length:
                chunk = connection.recv(65536)
                if not chunk:
                    return
                body += chunk
            connection.sendall(reply)
        except OSError:
            pass  # the client left early: only its reply is lost


def main():
    with open(sys.argv[1], "rb") as f:
        body = f.read()
    reply = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body
    listener = socket.create_server(("127.0.0.1", 0), backlog=64)

    def serve():
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=answer, args=(connection, reply), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    env = dict(os.environ, WDMR_REPLY_PORT=str(listener.getsockname()[1]))
    sys.exit(subprocess.run(sys.argv[2:], env=env).returncode)


main()
