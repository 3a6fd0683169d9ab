#!/bin/sh
# Times the Windows build printing the ~10 MiB verbose-block result under wine: once into a
# pseudo-terminal made by script(1) (the console path), once into a file, beside wine's own start-up.
# Usage: bench/e2e/wine_console.sh [OUTPUT_DIR]   (default: build-bench under the project root)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-bench}
port=38903
work=$out/e2e-wine
export WINEDEBUG=-all WINEPREFIX="$out/wineprefix"

cmake -S "$root" -B "$out/release-win64" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDMR_TESTS=OFF \
  -DWDMR_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/release-win64" wdmr-cli >/dev/null
exe=$out/release-win64/wdmr-cli.exe

mkdir -p "$work/datadir"
cc -O2 -o "$work/fixed_reply_server" "$root/bench/e2e/fixed_reply_server.c"
python3 "$root/bench/e2e/make_replies.py" "$work"
printf 'benchtoken\n' >"$work/datadir/.cookie"

"$work/fixed_reply_server" $port "$work/block.json" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT INT TERM
# A persistent wineserver keeps its start-up out of every run; it serves this script's own prefix only.
mkdir -p "$WINEPREFIX"
wineserver -p
wine cmd /c exit >/dev/null 2>&1
until grep -q ready "$work/server.log" 2>/dev/null; do sleep 0.05; done

call="wine $exe --datadir Z:$work/datadir --rpc-port $port getblock 00ab 2"
$call >"$work/result.txt"

# Beside it, the same text through wine's own console writer (cmd's type) and straight from Linux.
type_call="wine cmd /c type Z:$work/result.txt"

hyperfine -N --warmup 2 --runs 10 --export-json "$work/wine.json" \
  -n 'wine start-up (cmd /c exit)' "wine cmd /c exit" \
  -n 'wdmr-cli.exe > file' "sh -c '$call > $work/out.txt'" \
  -n 'wdmr-cli.exe in a pty' "script -qfc '$call' /dev/null" \
  -n 'cat in a pty' "script -qfc 'cat $work/result.txt' /dev/null" >"$work/wine.log"
# About 20 s a run: two runs tell enough.
hyperfine -N --runs 2 --export-json "$work/wine-type.json" \
  -n 'wine cmd /c type in a pty' "script -qfc '$type_call' /dev/null" >>"$work/wine.log"

python3 - "$(wc -c <"$work/result.txt")" "$work/wine.json" "$work/wine-type.json" <<'EOF'
import json, sys
results = [r for path in sys.argv[2:] for r in json.load(open(path))["results"]]
print(f"result text: {int(sys.argv[1])} bytes\n")
print("| command | median | min | max |")
print("|---|---:|---:|---:|")
for r in results:
    print(f"| `{r['command']}` | {r['median'] * 1e3:.0f} ms | {r['min'] * 1e3:.0f} ms | {r['max'] * 1e3:.0f} ms |")
EOF
