#!/bin/sh
# End-to-end benchmark of wdmr-cli against a fixed-reply loopback server, side by side with curl, jq,
# python3 and a connect-only floor program; prints a Markdown table of medians, ratios and peak memory.
# Usage: bench/run.sh [OUTPUT_DIR]   (default: build-bench under the project root)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-bench}
small_port=38901
block_port=38902

. "$root/scripts/ensure-packages.sh"
ensure_packages hyperfine time jq curl python3 gcc cmake ninja-build >&2

cmake -S "$root" -B "$out/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDMR_TESTS=OFF -DWDMR_BENCH=OFF \
  >/dev/null
ninja -C "$out/release" wdmr-cli >/dev/null
cli=$out/release/wdmr-cli

work=$out/e2e
mkdir -p "$work/datadir"
cc -O2 -o "$work/fixed_reply_server" "$root/bench/e2e/fixed_reply_server.c"
cc -O2 -o "$work/connect_floor" "$root/bench/e2e/connect_floor.c"
python3 "$root/bench/e2e/make_replies.py" "$work"
printf 'benchtoken\n' >"$work/datadir/.cookie"

pids=""
cleanup() { [ -z "$pids" ] || kill $pids 2>/dev/null || true; }
trap cleanup EXIT INT TERM
for server in "$small_port small.json" "$block_port block.json"; do
  set -- $server
  "$work/fixed_reply_server" "$1" "$work/$2" >"$work/server-$1.log" 2>&1 &
  pids="$pids $!"
done
for port in $small_port $block_port; do
  tries=0
  until grep -q ready "$work/server-$port.log" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "server on port $port did not start" >&2; exit 1; }
    sleep 0.05
  done
done

auth="Authorization: Bearer benchtoken"
curl_call() { # port, body
  echo "curl -s -H '$auth' --data-binary '$2' http://127.0.0.1:$1/"
}
cli_small="$cli --datadir $work/datadir --rpc-port $small_port getblockcount"
cli_block="$cli --datadir $work/datadir --rpc-port $block_port getblock 00ab 2"
curl_small=$(curl_call $small_port '{"method":"getblockcount","params":[]}')
curl_block=$(curl_call $block_port '{"method":"getblock","params":["00ab",2]}')

# Every contender must give the right answer before its time counts.
[ "$($cli_small)" = 120 ] || { echo "wdmr-cli getblockcount failed" >&2; exit 1; }
"$work/connect_floor" $small_port || { echo "connect_floor failed" >&2; exit 1; }
want_tx=$(sh -c "$curl_block | jq '.result.tx | length'")
got_tx=$($cli_block | jq '.tx | length')
[ "$want_tx" = "$got_tx" ] || { echo "wdmr-cli getblock: $got_tx transactions, want $want_tx" >&2; exit 1; }

# -N: no shell around the single programs; a pipeline runs in one sh -c, as a script would run it.
hyperfine -N --warmup 20 --min-runs 200 --export-json "$work/small.json.out" \
  -n wdmr-cli "$cli_small" \
  -n floor "$work/connect_floor $small_port" \
  -n curl "$curl_small" \
  -n 'curl | jq .result' "sh -c \"$curl_small | jq .result\"" >"$work/small.log"
hyperfine -N --warmup 3 --min-runs 20 --export-json "$work/block.json.out" \
  -n wdmr-cli "$cli_block" \
  -n 'curl | jq .result' "sh -c \"$curl_block | jq .result\"" \
  -n 'curl | python3 -m json.tool' "sh -c \"$curl_block | python3 -m json.tool\"" >"$work/block.log"

peak() { # group, name, command line; the largest process of a pipeline counts
  kib=$(/usr/bin/time -v sh -c "$3 >/dev/null" 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '%s\t%s\t%s\n' "$1" "$2" "$kib" >>"$work/peaks"
}
: >"$work/peaks"
peak small wdmr-cli "$cli_small"
peak small floor "$work/connect_floor $small_port"
peak small curl "$curl_small"
peak small 'curl | jq .result' "$curl_small | jq .result"
peak block wdmr-cli "$cli_block"
peak block 'curl | jq .result' "$curl_block | jq .result"
peak block 'curl | python3 -m json.tool' "$curl_block | python3 -m json.tool"

python3 - "$work" "$(wc -c <"$work/block.json")" "$(nproc)" <<'EOF'
import json, sys
work, reply_size, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3]
peaks = {}
for line in open(f"{work}/peaks"):
    group, name, kib = line.rstrip("\n").split("\t")
    peaks[(group, name)] = int(kib)
print(f"{cores} cores; block reply {reply_size} bytes ({reply_size / 1048576:.2f} MiB)\n")
for group, title in (("small", "getblockcount"), ("block", "getblock, verbose block reply")):
    results = json.load(open(f"{work}/{group}.json.out"))["results"]
    ours = next(r for r in results if r["command"] == "wdmr-cli")["median"]
    print(f"### {title}\n")
    print("| command | median | min | max | wdmr-cli vs it | peak RSS |")
    print("|---|---:|---:|---:|---:|---:|")
    for r in results:
        kib = peaks[(group, r["command"])]
        ratio = "" if r["command"] == "wdmr-cli" else f"{r['median'] / ours:.2f}x faster" \
            if r["median"] >= ours else f"{ours / r['median']:.2f}x slower"
        name = r["command"].replace("|", "\\|")  # a bare bar would split the table cell
        print(f"| `{name}` | {r['median'] * 1e3:.2f} ms | {r['min'] * 1e3:.2f} ms "
              f"| {r['max'] * 1e3:.2f} ms | {ratio} | {kib / 1024:.1f} MiB |")
    if group == "block":
        print(f"\nwdmr-cli peak RSS / reply size: {peaks[('block', 'wdmr-cli')] * 1024 / reply_size:.2f}")
    print()
EOF
