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

cmake -S "$root" -B "$out/release-win64" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWDMR_TESTS=OFF \
  -DWDMR_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/release-win64" wdmr-cli >/dev/null
exe=$(find "$out/release-win64" -name wdmr-cli.exe -type f | head -n 1)

mkdir -p "$work/datadir"
cc -O2 -o "$work/fixed_reply_server" "$root/bench/e2e/fixed_reply_server.c"
python3 "$root/bench/e2e/make_replies.py" "$work"
printf 'benchtoken\n' >"$work/datadir/.cookie"

"$work/fixed_reply_server" $port "$work/block.json" >"$work/server.log" 2>&1 &
server=$!
# A persistent wineserver keeps its start-up out of every run; it belongs to this script's own prefix.
wineserver -p
trap 'kill $server 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT INT TERM
until grep -q ready "$work/server.log" 2>/dev/null; do sleep 0.05; done

call="wine $exe --datadir Z:$work/datadir --rpc-port $port getblock 00ab 2"
$call >"$work/to-file.txt"
script -qfc "$call" /dev/null >"$work/to-pty.txt"
# The terminal turns each line feed into CR LF; the text must otherwise be the same.
tr -d '\r' <"$work/to-pty.txt" | cmp -s - "$work/to-file.txt" ||
  echo "warning: the text written to the terminal differs from the text written to a file" >&2

hyperfine -N --warmup 2 --runs 10 --export-json "$work/wine.json" \
  -n 'wine start-up (cmd /c exit)' "wine cmd /c exit" \
  -n 'wdmr-cli.exe > file' "sh -c '$call > $work/out.txt'" \
  -n 'wdmr-cli.exe in a pty' "script -qfc '$call' /dev/null" >"$work/wine.log"

python3 - "$work/wine.json" "$(wc -c <"$work/to-file.txt")" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
print(f"result text: {int(sys.argv[2])} bytes\n")
print("| command | median | min | max |")
print("|---|---:|---:|---:|")
for r in results:
    print(f"| `{r['command']}` | {r['median'] * 1e3:.0f} ms | {r['min'] * 1e3:.0f} ms | {r['max'] * 1e3:.0f} ms |")
EOF
