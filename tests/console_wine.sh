#!/usr/bin/env bash
# The Windows build writes to a console whose code page is not UTF-8 as UTF-16, so that every character
# shows. Runs the program under wine in a pseudo-terminal (where wine gives it a console with code page 437,
# which would turn raw UTF-8 into mojibake) and compares what the terminal shows.
# Usage: console_wine.sh path/to/wdmr-cli.exe
set -euo pipefail
program=$1
export WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The help screen names the program after its file: a non-ASCII name puts non-ASCII on stdout.
cp "$program" "$work/é€.exe"

# What the terminal shows: no carriage returns, no cursor or title escapes.
shown() {
  script -qec "$1" /dev/null | sed -e 's/\r//g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g'
}

code_page=$(shown "wine cmd /c chcp" | tr -dc '0-9')
if [ "$code_page" = 65001 ]; then
  echo "console_wine: the console is set to UTF-8 here, which proves nothing; skipped"
  exit 0
fi

failed=0
expect_line() {
  local what=$1 line=$2 text=$3
  if grep -qxF -- "$line" <<<"$text"; then
    echo "ok: $what"
  else
    echo "FAILED: $what: no line '$line' in:"
    printf '%s\n' "$text"
    failed=1
  fi
}

stdout_text=$(shown "wine '$work/é€.exe' --help" || true)
expect_line "stdout in a console (code page $code_page)" "Usage: é€.exe [OPTIONS] <METHOD> [PARAMS]..." "$stdout_text"

stderr_text=$(shown "wine '$work/é€.exe' getfoo --é€ 2>&1 >/dev/null" || true)
expect_line "stderr in a console (code page $code_page)" "error: unexpected argument '--é€' found" "$stderr_text"

exit "$failed"
