#!/usr/bin/env python3
"""send_rpc against HTTP servers we did not write: nginx (fixed replies, redirects), Node's http module
(chunked replies) and Python's http.server (replies delimited by the close).

usage: http_interop.py PROBE_COMMAND...   (e.g. build/http_probe, or wine build/http_probe.exe)
Each server runs on loopback for the test only; one that is not installed is skipped with a message.
"""

import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

PROBE = sys.argv[1:]
failures = []
ran = 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def probe(port, token="T", body='{"method":"getblockcount","params":[]}'):
    out = subprocess.run(PROBE + [str(port), token, body], capture_output=True, timeout=60).stdout
    status, _, text = out.partition(b"\n")
    return status.decode(), text


def check(name, got, want):
    global ran
    ran += 1
    if got != want:
        failures.append(f"{name}: got {got!r}, want {want!r}")


def check_that(name, got, condition):
    global ran
    ran += 1
    if not condition(got):
        failures.append(f"{name}: unexpected {got!r}")


def nginx_cases():
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)
    if not nginx:
        print("skipped: nginx is not installed")
        return
    ok, found, temporary, failing, looping = (free_port() for _ in range(5))
    with tempfile.TemporaryDirectory() as work:
        temp_paths = "\n".join(
            f"  {kind}_temp_path {work}/{kind};" for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        config = f"""
daemon off;
worker_processes 1;
pid {work}/nginx.pid;
error_log {work}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log {work}/access.log;
{temp_paths}
  server {{
    listen 127.0.0.1:{ok};
    location / {{
      if ($http_authorization != "Bearer T") {{ return 403 'wrong token'; }}
      return 200 '{{"result":120,"error":null}}';
    }}
  }}
  server {{ listen 127.0.0.1:{found}; location / {{ return 302 http://127.0.0.1:{ok}/; }} }}
  server {{ listen 127.0.0.1:{temporary}; location / {{ return 307 http://127.0.0.1:{ok}/; }} }}
  server {{ listen 127.0.0.1:{failing}; location / {{ return 500 '{{"error":{{"code":-32601}}}}'; }} }}
  server {{ listen 127.0.0.1:{looping}; location / {{ return 302 /; }} }}
}}
"""
        with open(f"{work}/nginx.conf", "w") as f:
            f.write(config)
        server = subprocess.Popen([nginx, "-p", work, "-c", f"{work}/nginx.conf"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            if not wait_listening(looping):
                failures.append("nginx did not start: " + server.stderr.read1().decode(errors="replace"))
                return
            check("nginx 200", probe(ok), ("ok", b'{"result":120,"error":null}'))
            check("nginx token checked", probe(ok, token="other"), ("ok", b"wrong token"))
            # The redirected GET carries no token, and this server wants one.
            check("nginx 302 becomes a GET without token", probe(found), ("ok", b"wrong token"))
            check_that("nginx 307 is final", probe(temporary), lambda r: r[0] == "ok" and b"307" in r[1])
            check("nginx 500 body handed on", probe(failing), ("ok", b'{"error":{"code":-32601}}'))
            prefix = f"could not reach the node on port {looping}: http://127.0.0.1:{looping}/: "
            check("nginx redirect loop", probe(looping),
                  ("error", (prefix + "Too Many Redirects: reached max redirects (5)").encode()))
            with open(f"{work}/access.log") as log:
                lines = log.read().splitlines()
            check_that("nginx saw POST then GETs", lines,
                       lambda ls: any('"POST / HTTP/1.1" 200' in l for l in ls)
                       and any('"GET / HTTP/1.1" 403' in l for l in ls))
        finally:
            server.terminate()
            server.wait(timeout=10)


NODE_SERVER = r"""
const http = require('http');
const big = 'x'.repeat(3 * 1024 * 1024);
http.createServer((req, res) => {
  let body = '';
  req.on('data', (d) => body += d);
  req.on('end', () => {
    if (req.headers['authorization'] !== 'Bearer T') { res.statusCode = 401; res.end(); return; }
    if (body.includes('"big"')) { res.write(big); res.end(big); return; }
    if (body.includes('"bytes"')) { res.write(Buffer.from([0x7b, 0xff, 0x7d])); res.end(); return; }
    res.write('{"result":');
    res.write(JSON.stringify(JSON.parse(body)));
    res.end(',"error":null}');
  });
}).listen(Number(process.argv[1]), '127.0.0.1');
"""


def node_cases():
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        print("skipped: node is not installed")
        return
    port = free_port()
    server = subprocess.Popen([node, "-e", NODE_SERVER, str(port)], stdout=subprocess.DEVNULL)
    try:
        if not wait_listening(port):
            failures.append("node did not start")
            return
        body = '{"method":"getblock","params":["00ab",2]}'
        check("node chunked echo", probe(port, body=body), ("ok", ('{"result":' + body + ',"error":null}').encode()))
        check("node chunked large", probe(port, body='{"method":"big","params":[]}'), ("ok", b"x" * (6 * 1024 * 1024)))
        check("node invalid UTF-8", probe(port, body='{"method":"bytes","params":[]}'),
              ("ok", "{\ufffd}".encode()))
        check("node 401 empty body", probe(port, token=""), ("ok", b""))
    finally:
        server.terminate()
        server.wait(timeout=10)


class CloseDelimited(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b'{"result":' + body + b',"error":null}')

    def log_message(self, *args):
        pass


def python_cases():
    server = http.server.HTTPServer(("127.0.0.1", 0), CloseDelimited)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        port = server.server_address[1]
        check("python close-delimited", probe(port, body="[1]"), ("ok", b'{"result":[1],"error":null}'))
    finally:
        server.shutdown()


nginx_cases()
node_cases()
python_cases()
for failure in failures:
    print("FAIL", failure)
print(f"{ran - len(failures)} of {ran} interop checks passed")
sys.exit(1 if failures else 0)
