#!/usr/bin/env bash
# With nothing but HOME in the environment, as on a plain Linux account, the dev node and the client
# meet in $HOME/.local/share without any option naming the data directory.
set -u
devnode=$1
cli=$2
home=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait; rm -rf "$home"' EXIT
failures=0

# Starts the dev node with only HOME set; sets port once it listens.
start_devnode() {
  env -i HOME="$home" "$devnode" "$@" >/dev/null 2>"$home/devnode.err" &
  pids+=($!)
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$home/devnode.err")
    [ -n "$port" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

check() { # what, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

start_devnode --rpc-port 0 || { echo "FAIL: the dev node did not start: $(cat "$home/devnode.err")"; exit 1; }
check "cookie under HOME" yes "$([ -f "$home/.local/share/Wendmoor/node/regtest/.cookie" ] && echo yes)"
check "getblockcount on port $port" 120 "$(env -i HOME="$home" "$cli" --rpc-port "$port" getblockcount 2>&1)"
env -i HOME="$home" "$cli" --rpc-port "$port" stop >/dev/null
wait "${pids[-1]}"

# The network's own port, when nothing else holds it.
if start_devnode; then
  check "getblockcount on the default port" 120 "$(env -i HOME="$home" "$cli" getblockcount 2>&1)"
  env -i HOME="$home" "$cli" stop >/dev/null
else
  echo "skipped the default port: $(cat "$home/devnode.err")"
fi
exit "$failures"
