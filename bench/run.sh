#!/bin/sh
# End-to-end benchmark of wdmr-cli against fixed-reply loopback servers, side by side with curl, jq,
# python3 and two floor clients (one that only connects, one that passes the body to stdout), natively and
# under wine; prints Markdown tables of medians, ratios and peak memory, and checks each figure against its
# target.
# Usage: bench/run.sh [OUTPUT_DIR]   (default: build-bench under the project root)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-bench}
base_port=38901
shapes="block digits empties repeated"  # the large replies; small.json is the small call

. "$root/scripts/ensure-packages.sh"
ensure_packages hyperfine time jq curl python3 gcc cmake ninja-build g++-mingw-w64-x86-64 wine >&2

# The floor clients are built with the program, linked as it is.
cmake -S "$root" -B "$out/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDMR_TESTS=OFF -DWDMR_BENCH=ON \
  >/dev/null
ninja -C "$out/release" wdmr-cli connect_floor transfer_floor >/dev/null
cmake -S "$root" -B "$out/release-win64" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDMR_TESTS=OFF \
  -DWDMR_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/release-win64" wdmr-cli >/dev/null
work=$out/e2e
mkdir -p "$work/datadir"
# Timed as the packages ship them: stripped. Under wine the .exe's debug sections alone add about 11 ms
# to a small call (68 -> 57 ms, the floor client 55 ms).
cli=$work/wdmr-cli
exe=$work/wdmr-cli.exe
strip -o "$cli" "$out/release/wdmr-cli"
x86_64-w64-mingw32-strip -o "$exe" "$out/release-win64/wdmr-cli.exe"
cc -O2 -o "$work/fixed_reply_server" "$root/bench/e2e/fixed_reply_server.c"
strip -o "$work/connect_floor" "$out/release/bench/connect_floor"
x86_64-w64-mingw32-gcc-posix -O2 -static -o "$work/connect_floor.exe" "$root/bench/e2e/connect_floor.c" -lws2_32
strip -o "$work/transfer_floor" "$out/release/bench/transfer_floor"
x86_64-w64-mingw32-gcc-posix -O2 -static -o "$work/transfer_floor.exe" "$root/bench/e2e/transfer_floor.c" -lws2_32
python3 "$root/bench/e2e/make_replies.py" "$work"
printf 'benchtoken\n' >"$work/datadir/.cookie"

load_at_start=$(uptime)
export WINEDEBUG=-all WINEPREFIX="$out/wineprefix"
pids=""
cleanup() {
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT INT TERM
port=$base_port
for name in small $shapes; do
  "$work/fixed_reply_server" $port "$work/$name.json" >"$work/server-$name.log" 2>&1 &
  pids="$pids $!"
  eval "port_$name=$port"
  port=$((port + 1))
done
for name in small $shapes; do
  tries=0
  until grep -q ready "$work/server-$name.log" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "server for $name did not start" >&2; exit 1; }
    sleep 0.05
  done
done
# A persistent wineserver keeps its start-up out of every run; it serves this script's own prefix only.
mkdir -p "$WINEPREFIX"
wineserver -p
wine cmd /c exit >/dev/null 2>&1

auth="Authorization: Bearer benchtoken"
# The request bodies are files: their quote marks would not survive the nested quoting of a pipeline.
printf '{"method":"getblock","params":["00ab",2]}' >"$work/getblock.json"
printf '{"method":"getblockcount","params":[]}' >"$work/getblockcount.json"
cli_call() { eval "echo \"$cli --datadir $work/datadir --rpc-port \$port_$1 getblock 00ab 2\""; }
curl_call() { eval "echo \"curl -s -H '$auth' --data-binary @$work/getblock.json http://127.0.0.1:\$port_$1/\""; }
cli_small="$cli --datadir $work/datadir --rpc-port $port_small getblockcount"
curl_small="curl -s -H '$auth' --data-binary @$work/getblockcount.json http://127.0.0.1:$port_small/"
wine_small="wine $exe --datadir Z:$work/datadir --rpc-port $port_small getblockcount"
wine_block="wine $exe --datadir Z:$work/datadir --rpc-port $port_block getblock 00ab 2"
floor_block="$work/transfer_floor $port_block"
wine_floor_block="wine $work/transfer_floor.exe $port_block"

# Every contender must give the right answer before its time counts.
[ "$($cli_small)" = 120 ] || { echo "wdmr-cli getblockcount failed" >&2; exit 1; }
[ "$($wine_small | tr -d '\r')" = 120 ] || { echo "wdmr-cli.exe getblockcount failed" >&2; exit 1; }
"$work/connect_floor" $port_small || { echo "connect_floor failed" >&2; exit 1; }
wine "$work/connect_floor.exe" $port_small || { echo "connect_floor.exe failed" >&2; exit 1; }
$floor_block | cmp -s - "$work/block.json" || { echo "transfer_floor: not the reply's body" >&2; exit 1; }
$wine_floor_block | cmp -s - "$work/block.json" || { echo "transfer_floor.exe: not the reply's body" >&2; exit 1; }
[ "$($wine_block | tr -d '\r' | md5sum)" = "$($(cli_call block) | md5sum)" ] ||
  { echo "wdmr-cli.exe getblock: not the Linux build's text" >&2; exit 1; }
for name in $shapes; do
  want=$(sh -c "$(curl_call $name) | jq -cS .result | md5sum")
  got=$($(cli_call $name) | jq -cS . | md5sum)
  [ "$want" = "$got" ] || { echo "wdmr-cli getblock on $name.json: not the result jq reads" >&2; exit 1; }
done

# Every measurement goes in rounds that take turns between the contenders, so that a change in the shared
# machine's speed during the run reaches both sides of a ratio alike; a command's median is taken over all
# of its runs. -N: no shell around the single programs; a pipeline runs in one sh -c, as a script would
# run it. --output=pipe: stdout is a pipe that hyperfine drains.
rm -f "$work"/*.out.json
# rounds PREFIX COUNT RUNS WARMUP HYPERFINE-ARGS...: the first round alone warms up.
rounds() {
  prefix=$1 count=$2 runs=$3 warmup=$4 round=1
  shift 4
  : >"$work/$prefix.log"
  while [ $round -le $count ]; do
    hyperfine -N --warmup $((round == 1 ? warmup : 0)) --runs $runs \
      --export-json "$work/$prefix-$round.out.json" "$@" >>"$work/$prefix.log"
    round=$((round + 1))
  done
}
rounds small 10 20 20 \
  -n wdmr-cli "$cli_small" \
  -n floor "$work/connect_floor $port_small" \
  -n curl "$curl_small" \
  -n 'curl | jq .result' "sh -c \"$curl_small | jq .result\""
rounds wine-small 8 5 5 \
  -n 'wdmr-cli.exe' "$wine_small" \
  -n 'floor.exe' "wine $work/connect_floor.exe $port_small"
rounds wine-block 10 3 2 --output=pipe \
  -n 'wdmr-cli.exe' "$wine_block" \
  -n 'transfer floor.exe' "$wine_floor_block"
# The others take seconds on the worst shapes (python3 up to half a minute): fewer runs there. 30 runs of
# wdmr-cli in all (and of the transfer floor on the block), 10 of each other on the block, 3 on the worst
# shapes.
for name in $shapes; do
  rounds=5 others=2
  [ $name = block ] || { rounds=3 others=1; }
  for output in pipe null; do
    : >"$work/$name-$output.log"
    round=1
    while [ $round -le $rounds ]; do
      # On the block the transfer floor is timed in the same rounds as wdmr-cli.
      if [ $name = block ]; then set -- -n 'transfer floor' "$floor_block"; else set --; fi
      hyperfine -N --output=$output --warmup 2 --runs $((30 / rounds)) \
        --export-json "$work/$name-$output-cli-$round.out.json" \
        -n wdmr-cli "$(cli_call $name)" "$@" >>"$work/$name-$output.log"
      hyperfine -N --output=$output --warmup $((round == 1 ? 1 : 0)) --runs $others \
        --export-json "$work/$name-$output-others-$round.out.json" \
        -n 'curl | jq .result' "sh -c \"$(curl_call $name) | jq .result\"" \
        -n 'curl | python3 -m json.tool' "sh -c \"$(curl_call $name) | python3 -m json.tool\"" >>"$work/$name-$output.log"
      round=$((round + 1))
    done
  done
done

peak() { # group, name, command line; the largest process of a pipeline counts
  kib=$(/usr/bin/time -v sh -c "$3 >/dev/null" 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '%s\t%s\t%s\n' "$1" "$2" "$kib" >>"$work/peaks"
}
: >"$work/peaks"
peak small wdmr-cli "$cli_small"
peak small floor "$work/connect_floor $port_small"
peak small curl "$curl_small"
peak small 'curl | jq .result' "$curl_small | jq .result"
peak block 'transfer floor' "$floor_block"
for name in $shapes; do
  peak $name wdmr-cli "$(cli_call $name)"
  peak $name 'curl | jq .result' "$(curl_call $name) | jq .result"
  peak $name 'curl | python3 -m json.tool' "$(curl_call $name) | python3 -m json.tool"
done

python3 - "$work" "$(nproc)" "$load_at_start" "$(uptime)" $shapes <<'EOF'
import glob, json, os, sys
work, cores, load_at_start, load, shapes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
peaks = {}
for line in open(f"{work}/peaks"):
    group, name, kib = line.rstrip("\n").split("\t")
    peaks[(group, name)] = int(kib) * 1024
def results(*prefixes):
    """Each command's runs over the rounds of one measurement, in the order the rounds name them."""
    merged = {}
    for prefix in prefixes:
        files = glob.glob(f"{work}/{prefix}-*.out.json")
        for f in sorted(files, key=lambda f: int(f[: -len(".out.json")].rsplit("-", 1)[1])):
            for r in json.load(open(f))["results"]:
                m = merged.setdefault(r["command"], {"times": [], "user": 0.0, "system": 0.0})
                m["times"] += r["times"]
                m["user"] += r["user"] * len(r["times"])
                m["system"] += r["system"] * len(r["times"])
    out = {}
    for command, m in merged.items():
        times = sorted(m["times"])
        n = len(times)
        median = times[n // 2] if n % 2 else (times[n // 2 - 1] + times[n // 2]) / 2
        out[command] = {"median": median, "min": times[0], "max": times[-1], "runs": n,
                        "user": m["user"] / n, "system": m["system"] / n}
    return out
def cell(name):
    return "`" + name.replace("|", "\\|") + "`"  # a bare bar would split the table cell
def ms(seconds):
    return f"{seconds * 1e3:.2f} ms"
def vs(theirs, ours):
    return f"{theirs / ours:.2f}x faster" if theirs >= ours else f"{ours / theirs:.2f}x slower"
checks = []
def check(label, value, limit, at_most=True):
    ok = value <= limit if at_most else value >= limit
    checks.append(f"| {label} | {value:.2f} | {'at most' if at_most else 'at least'} {limit:g} | "
                  f"{'met' if ok else 'NOT met'} |")

print(f"{cores} cores; uptime at the start: {load_at_start.strip()}; at the end: {load.strip()}\n")
for group, title, ours_name, floor_name, limit in (
        ("small", "getblockcount", "wdmr-cli", "floor", 1.35),
        ("wine-small", "getblockcount under wine", "wdmr-cli.exe", "floor.exe", 1.3)):
    rs = results(group)
    ours = rs[ours_name]["median"]
    print(f"### {title}\n")
    print("| command | median | min | max | runs | wdmr-cli vs it | peak RSS |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for command, r in rs.items():
        kib = peaks.get((group, command))
        rss = f"{kib / 1048576:.1f} MiB" if kib else ""
        print(f"| {cell(command)} | {ms(r['median'])} | {ms(r['min'])} | {ms(r['max'])} | {r['runs']} "
              f"| {'' if command == ours_name else vs(r['median'], ours)} | {rss} |")
    print()
    check(f"{'wine: ' if group == 'wine-small' else ''}small call / floor", ours / rs[floor_name]["median"], limit)

block = {}
floors = []  # (label, wdmr-cli's figures, the transfer floor's)
for name in shapes:
    size = os.path.getsize(f"{work}/{name}.json")
    print(f"### getblock, {name}.json ({size} bytes, {size / 1048576:.2f} MiB)\n")
    print("| command | stdout a pipe | wdmr-cli vs it | stdout /dev/null | wdmr-cli vs it | peak RSS | RSS / reply |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    by_output = {o: results(f"{name}-{o}-cli", f"{name}-{o}-others") for o in ("pipe", "null")}
    ours = {o: by_output[o]["wdmr-cli"]["median"] for o in by_output}
    for command in by_output["pipe"]:
        row = [cell(command)]
        for o in ("pipe", "null"):
            m = by_output[o][command]["median"]
            row += [ms(m), "" if command == "wdmr-cli" else vs(m, ours[o])]
        rss = peaks[(name, command)]
        row += [f"{rss / 1048576:.1f} MiB", f"{rss / size:.2f}"]
        print("| " + " | ".join(row) + " |")
    print()
    rss = peaks[(name, "wdmr-cli")]
    if name == "block":
        block = ours
        for o, label in (("pipe", "a pipe"), ("null", "/dev/null")):
            floors.append((f"Linux, stdout {label}", by_output[o]["wdmr-cli"], by_output[o]["transfer floor"]))
        check("block, stdout pipe: wdmr-cli / transfer floor",
              ours["pipe"] / by_output["pipe"]["transfer floor"]["median"], 1.6)
        for o in ("pipe", "null"):
            check(f"block, stdout {o}: curl \\| jq / wdmr-cli",
                  by_output[o]["curl | jq .result"]["median"] / ours[o], 20, False)
        check("block: peak RSS / reply", rss / size, 2)
    else:
        for o in ("pipe", "null"):
            check(f"{name}, stdout {o}: time / block's", ours[o] / block[o], 5)
        check(f"{name}: peak RSS / reply", rss / size, 8)
        check(f"{name}: peak RSS / jq's", rss / peaks[(name, "curl | jq .result")], 1)

wine = results("wine-block")
floors.append(("Windows build under wine, stdout a pipe", wine["wdmr-cli.exe"], wine["transfer floor.exe"]))
check("wine: block, stdout pipe: wdmr-cli.exe / transfer floor.exe",
      wine["wdmr-cli.exe"]["median"] / wine["transfer floor.exe"]["median"], 1.45)
def figure(r):
    return f"{ms(r['median'])} (user {r['user'] * 1e3:.1f}, sys {r['system'] * 1e3:.1f} ms; {r['runs']} runs)"
print("### getblock, block.json, against the transfer floor\n")
print("Medians over the interleaved rounds; user and system time are hyperfine's means. Under wine the floor's")
print("wall time is mostly waiting for wine's other processes and moves with the load; CPU time moves less.\n")
print("| | wdmr-cli | transfer floor | ratio | CPU ratio |")
print("|---|---:|---:|---:|---:|")
def cpu(r):
    return r["user"] + r["system"]
for label, ours, floor in floors:
    print(f"| {label} | {figure(ours)} | {figure(floor)} | {ours['median'] / floor['median']:.2f}x "
          f"| {cpu(ours) / cpu(floor):.2f}x |")
print()
print("### Targets\n")
print("| figure | value | target | |")
print("|---|---:|---|---|")
print("\n".join(checks))
EOF
