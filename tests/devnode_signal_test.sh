#!/usr/bin/env bash
# wdmr-devnode takes its cookie away when Ctrl-C (SIGINT), SIGTERM or a closed terminal (SIGHUP) stops it.
set -u
devnode=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for signal in INT TERM HUP; do
  "$devnode" --datadir "$work/$signal" --rpc-port 0 2>"$work/$signal.err" &
  pid=$!
  for _ in $(seq 100); do [ -f "$work/$signal/.cookie" ] && break; sleep 0.05; done
  if [ ! -f "$work/$signal/.cookie" ]; then
    echo "SIG$signal: no cookie was written"; failures=$((failures + 1)); kill "$pid"; continue
  fi
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  if [ -e "$work/$signal/.cookie" ] || [ "$status" != 0 ]; then
    echo "SIG$signal: status $status, cookie left: $(ls -A "$work/$signal")"; failures=$((failures + 1))
  else
    echo "SIG$signal: stopped with status 0, cookie removed"
  fi
done
exit "$failures"
