#!/usr/bin/env bash
# Builds wdmr-cli in build/ and shows it at work against the stand-in node, wdmr-devnode.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/ensure-packages.sh
# shellcheck disable=SC2086 # one word per package
ensure_packages $build_packages >&2 || exit 1
cmake -S . -B build -G Ninja >/dev/null
ninja -C build -j "$(nproc)" wdmr-cli wdmr-devnode
cli=build/wdmr-cli
devnode=build/wdmr-devnode

echo "\$ wdmr-cli --help"
"$cli" --help

# The dev node keeps its cookie under a throw-away APPDATA, where the client finds it by the default rules.
export APPDATA
APPDATA=$(mktemp -d)
node_pid=
stop_node() {
  if [ -n "$node_pid" ]; then kill "$node_pid" 2>/dev/null && wait "$node_pid" 2>/dev/null || true; fi
  rm -rf "$APPDATA"
}
trap stop_node EXIT

"$devnode" --rpc-port 0 2>"$APPDATA/devnode.log" &
node_pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$APPDATA/devnode.log" 2>/dev/null && break; sleep 0.05; done
head -n 1 "$APPDATA/devnode.log"
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$APPDATA/devnode.log")
[ -n "$port" ] || { echo "wdmr-devnode did not start:" >&2; cat "$APPDATA/devnode.log" >&2; exit 1; }

show() {
  echo
  echo "\$ wdmr-cli --rpc-port $port $*"
  local status=0
  "$cli" --rpc-port "$port" "$@" || status=$?
  [ "$status" = 0 ] || echo "(exit status $status)"
}
show getblockcount
show getblock 1
show getreleasecheckpoint --snippet
echo
show getbalance
