#!/usr/bin/env bash
# Ctrl-C during a call ends the Windows build at once with STATUS_CONTROL_C_EXIT (0xC000013A), never with a
# status a script would take for success. Wine turns SIGINT into the console's Ctrl-C event; the status of the
# wine process is the low byte of the Windows one (0x3A = 58).
# Usage: interrupt_wine.sh path/to/wdmr-cli.exe
set -u
program=$1
export WINEDEBUG=-all
work=$(mktemp -d)
node=
trap '[ -n "$node" ] && kill "$node" 2>/dev/null; rm -rf "$work"' EXIT

# A node that takes the connection and never answers; it names its port, then each connection it holds.
python3 -u -c '
import socket, sys
listener = socket.create_server(("127.0.0.1", 0))
print(listener.getsockname()[1], flush=True)
held = []
while True:
    held.append(listener.accept()[0])
    print("connected", flush=True)
' >"$work/node.log" &
node=$!
for _ in $(seq 100); do [ -s "$work/node.log" ] && break; sleep 0.05; done
port=$(head -n 1 "$work/node.log")
mkdir "$work/data" && echo token >"$work/data/.cookie"

wine "$program" --datadir "Z:${work//\//\\}\\data" --rpc-port "$port" getblockcount >"$work/out" 2>"$work/err" &
client=$!
for _ in $(seq 200); do grep -q connected "$work/node.log" && break; sleep 0.05; done
if ! grep -q connected "$work/node.log"; then
  echo "FAILED: the call never reached the node"; kill "$client"; exit 1
fi
kill -INT "$client"
wait "$client"
status=$?
if [ "$status" = 58 ] && [ ! -s "$work/out" ]; then
  echo "ok: Ctrl-C during the call ended it with status $status"
  exit 0
fi
echo "FAILED: Ctrl-C during the call gave status $status (expected 58), stdout: $(cat "$work/out")"
exit 1
