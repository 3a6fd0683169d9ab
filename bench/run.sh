#!/bin/sh
# End-to-end benchmark of wdmr-cli against fixed-reply loopback servers, side by side with curl, jq,
# python3 and a floor client, natively and (the small call) under wine; prints Markdown tables of
# medians, ratios and peak memory, and checks each figure against its target.
# Usage: bench/run.sh [OUTPUT_DIR]   (default: build-bench under the project root)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-bench}
base_port=38901
shapes="block digits empties repeated"  # the large replies; small.json is the small call

. "$root/scripts/ensure-packages.sh"
ensure_packages hyperfine time jq curl python3 gcc cmake ninja-build g++-mingw-w64-x86-64 wine >&2

cmake -S "$root" -B "$out/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDMR_TESTS=OFF -DWDMR_BENCH=OFF \
  >/dev/null
ninja -C "$out/release" wdmr-cli >/dev/null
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
cc -O2 -o "$work/connect_floor" "$root/bench/e2e/connect_floor.c"
x86_64-w64-mingw32-gcc-posix -O2 -o "$work/connect_floor.exe" "$root/bench/e2e/connect_floor.c" -lws2_32
python3 "$root/bench/e2e/make_replies.py" "$work"
printf 'benchtoken\n' >"$work/datadir/.cookie"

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

# Every contender must give the right answer before its time counts.
[ "$($cli_small)" = 120 ] || { echo "wdmr-cli getblockcount failed" >&2; exit 1; }
[ "$($wine_small | tr -d '\r')" = 120 ] || { echo "wdmr-cli.exe getblockcount failed" >&2; exit 1; }
"$work/connect_floor" $port_small || { echo "connect_floor failed" >&2; exit 1; }
wine "$work/connect_floor.exe" $port_small || { echo "connect_floor.exe failed" >&2; exit 1; }
for name in $shapes; do
  want=$(sh -c "$(curl_call $name) | jq -cS .result | md5sum")
  got=$($(cli_call $name) | jq -cS . | md5sum)
  [ "$want" = "$got" ] || { echo "wdmr-cli getblock on $name.json: not the result jq reads" >&2; exit 1; }
done

# -N: no shell around the single programs; a pipeline runs in one sh -c, as a script would run it.
hyperfine -N --warmup 20 --min-runs 200 --export-json "$work/small.out.json" \
  -n wdmr-cli "$cli_small" \
  -n floor "$work/connect_floor $port_small" \
  -n curl "$curl_small" \
  -n 'curl | jq .result' "sh -c \"$curl_small | jq .result\"" >"$work/small.log"
hyperfine -N --warmup 5 --min-runs 40 --export-json "$work/wine.out.json" \
  -n 'wdmr-cli.exe' "$wine_small" \
  -n 'floor.exe' "wine $work/connect_floor.exe $port_small" >"$work/wine.log"
# The others take seconds on the worst shapes (python3 up to half a minute): fewer runs there. The runs
# go in rounds that take turns between wdmr-cli and the others, so that a change in the shared machine's
# speed during the run reaches both sides of a ratio alike: 30 runs of wdmr-cli in all, and 10 of each
# other on the block, 3 on the worst shapes.
rm -f "$work"/*-cli-*.out.json "$work"/*-others-*.out.json
for name in $shapes; do
  rounds=5 others=2
  [ $name = block ] || { rounds=3 others=1; }
  for output in pipe null; do
    : >"$work/$name-$output.log"
    round=1
    while [ $round -le $rounds ]; do
      hyperfine -N --output=$output --warmup 2 --runs $((30 / rounds)) \
        --export-json "$work/$name-$output-cli-$round.out.json" \
        -n wdmr-cli "$(cli_call $name)" >>"$work/$name-$output.log"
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
for name in $shapes; do
  peak $name wdmr-cli "$(cli_call $name)"
  peak $name 'curl | jq .result' "$(curl_call $name) | jq .result"
  peak $name 'curl | python3 -m json.tool' "$(curl_call $name) | python3 -m json.tool"
done

python3 - "$work" "$(nproc)" "$(uptime)" $shapes <<'EOF'
import glob, json, os, sys
work, cores, load, shapes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
peaks = {}
for line in open(f"{work}/peaks"):
    group, name, kib = line.rstrip("\n").split("\t")
    peaks[(group, name)] = int(kib) * 1024
def results(*files):
    """Each command's runs over the files (the rounds of one measurement), in the order of the first file."""
    merged = {}
    for f in files:
        for r in json.load(open(f"{work}/{f}.out.json"))["results"]:
            merged.setdefault(r["command"], []).extend(r["times"])
    out = []
    for command, times in merged.items():
        times.sort()
        n = len(times)
        median = times[n // 2] if n % 2 else (times[n // 2 - 1] + times[n // 2]) / 2
        out.append({"command": command, "median": median, "min": times[0], "max": times[-1]})
    return out
def rounds(prefix):
    return sorted((os.path.basename(f)[: -len(".out.json")] for f in glob.glob(f"{work}/{prefix}-*.out.json")),
                  key=lambda f: int(f.rsplit("-", 1)[1]))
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

print(f"{cores} cores; uptime at the end: {load.strip()}\n")
for group, files in (("small", ["small"]), ("wine", ["wine"])):
    rs = results(*files)
    ours = rs[0]["median"]
    print(f"### getblockcount{' under wine' if group == 'wine' else ''}\n")
    print("| command | median | min | max | wdmr-cli vs it | peak RSS |")
    print("|---|---:|---:|---:|---:|---:|")
    for r in rs:
        kib = peaks.get((group, r["command"]))
        rss = f"{kib / 1048576:.1f} MiB" if kib else ""
        print(f"| {cell(r['command'])} | {ms(r['median'])} | {ms(r['min'])} | {ms(r['max'])} "
              f"| {'' if r is rs[0] else vs(r['median'], ours)} | {rss} |")
    print()
    check(f"{'wine: ' if group == 'wine' else ''}small call / floor", ours / rs[1]["median"], 1.3)

block = {}
for name in shapes:
    size = os.path.getsize(f"{work}/{name}.json")
    print(f"### getblock, {name}.json ({size} bytes, {size / 1048576:.2f} MiB)\n")
    print("| command | stdout a pipe | wdmr-cli vs it | stdout /dev/null | wdmr-cli vs it | peak RSS | RSS / reply |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    by_output = {o: results(*rounds(f"{name}-{o}-cli"), *rounds(f"{name}-{o}-others")) for o in ("pipe", "null")}
    ours = {o: by_output[o][0]["median"] for o in by_output}
    for i, r in enumerate(by_output["pipe"]):
        row = [cell(r["command"])]
        for o in ("pipe", "null"):
            m = by_output[o][i]["median"]
            row += [ms(m), "" if i == 0 else vs(m, ours[o])]
        rss = peaks[(name, r["command"])]
        row += [f"{rss / 1048576:.1f} MiB", f"{rss / size:.2f}"]
        print("| " + " | ".join(row) + " |")
    print()
    rss = peaks[(name, "wdmr-cli")]
    if name == "block":
        block = ours
        for o in ("pipe", "null"):
            check(f"block, stdout {o}: curl \\| jq / wdmr-cli", by_output[o][1]["median"] / ours[o], 20, False)
        check("block: peak RSS / reply", rss / size, 2)
    else:
        for o in ("pipe", "null"):
            check(f"{name}, stdout {o}: time / block's", ours[o] / block[o], 5)
        check(f"{name}: peak RSS / reply", rss / size, 8)
        check(f"{name}: peak RSS / jq's", rss / peaks[(name, "curl | jq .result")], 1)
print("### Targets\n")
print("| figure | value | target | |")
print("|---|---:|---|---|")
print("\n".join(checks))
EOF
