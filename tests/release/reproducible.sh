#!/usr/bin/env bash
# Builds the packages twice from HEAD (committed work only), in two folders, the second run starting a few
# seconds after the first and from another checkout of the commit, whose folder and output folder have a
# blank in their names, and fails naming every file that differs (shown by diffoscope when it is
# installed, else by cmp). The packages of the first run stay in WORK_DIR/a/packages.
# Usage: tests/release/reproducible.sh WORK_DIR
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$1

# run_ok NAME STATUS: stops the test with the log's end when the run into WORK_DIR/NAME failed.
run_ok() {
  [ "$2" -eq 0 ] && return 0
  tail -n 30 "$work/$1.log"
  echo "scripts/package.sh $work/$1 failed (log: $work/$1.log)"
  exit 1
}

rm -rf "$work" && mkdir -p "$work"
checkout="$work/check out"
git init -q "$checkout" && git -C "$checkout" fetch -q --depth 1 "$root" HEAD &&
  git -C "$checkout" checkout -q FETCH_HEAD || { echo "no checkout of HEAD in $checkout"; exit 1; }
"$root/scripts/package.sh" "$work/a" >"$work/a.log" 2>&1 &
first=$!
sleep 5
"$checkout/scripts/package.sh" "$work/b c" >"$work/b c.log" 2>&1
second=$?
wait "$first"
run_ok a $?
run_ok "b c" "$second"

status=0
for name in $( (ls "$work/a/packages"; ls "$work/b c/packages") | sort -u); do
  a=$work/a/packages/$name b="$work/b c/packages/$name"
  if [ ! -e "$a" ] || [ ! -e "$b" ]; then
    echo "$name: made by one run only"
    status=1
  elif ! cmp -s "$a" "$b"; then
    echo "$name differs between the two runs"
    if command -v diffoscope >/dev/null; then
      diffoscope "$a" "$b" >"$work/$name.diffoscope.txt"
      head -n 100 "$work/$name.diffoscope.txt"
    else
      cmp "$a" "$b"
    fi
    status=1
  fi
done

# SHA256SUMS checks every package, and names nothing else.
listed=$(cut -d' ' -f3- "$work/a/packages/SHA256SUMS" | sort)
present=$(ls "$work/a/packages" | grep -vx SHA256SUMS)
if [ "$listed" != "$present" ]; then
  printf 'SHA256SUMS names:\n%s\nbut the packages are:\n%s\n' "$listed" "$present"
  status=1
fi
(cd "$work/a/packages" && sha256sum --check --strict --quiet SHA256SUMS) || status=1

[ "$status" -eq 0 ] && echo "two runs gave the same $(echo "$present" | wc -l) packages:" &&
  cat "$work/a/packages/SHA256SUMS"
exit "$status"
