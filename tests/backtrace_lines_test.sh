#!/bin/sh
# WDMR_BACKTRACE's frames are the program's file name plus an offset from where it was loaded, the same in
# every run whatever the address randomisation, and addr2line turns them into the program's source lines
# when the build carries debug data.
# Usage: backtrace_lines_test.sh WDMR_CLI
set -u
cli=$1
trace() {
  WDMR_BACKTRACE=1 "$cli" --datadir /nonexistent/wdmr-backtrace-test getblockcount 2>&1 >/dev/null |
    sed -n '/^Stack backtrace:$/,$p' | sed 1d
}
first=$(trace) second=$(trace)
frames=$(printf '%s\n' "$first" | sed -n 's/^ *[0-9]*: wdmr-cli+\(0x[0-9a-f]*\)$/\1/p')
[ -n "$frames" ] || { printf 'FAIL: no frame of wdmr-cli as wdmr-cli+0xOFFSET in:\n%s\n' "$first"; exit 1; }
[ "$first" = "$second" ] || { printf 'FAIL: two runs differ:\n%s\n--\n%s\n' "$first" "$second"; exit 1; }
if readelf -S "$cli" | grep -q '\.debug_info'; then
  # shellcheck disable=SC2086 # one offset a word
  lines=$(addr2line -e "$cli" $frames)
  printf '%s\n' "$lines" | grep -q '/src/.*\.cpp:[0-9]' ||
    { printf 'FAIL: addr2line found no source line of the program:\n%s\n' "$lines"; exit 1; }
fi
echo "ok: $(printf '%s\n' "$frames" | wc -l) frames of wdmr-cli, the same in two runs"
