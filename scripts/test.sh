#!/usr/bin/env bash
# Builds the project and runs every test: the Linux build (build/), the Windows build under wine
# (build-win64/), an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/) and the fuzzers
# (build-fuzz/). Exits non-zero when any step fails; ends with one line "N passed, N failed".
#
# Environment: WDMR_FUZZ_SECONDS (default 30) is how long each fuzzer runs.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc)
export WINEDEBUG=-all
source scripts/ensure-packages.sh
# Beyond the build: the Windows toolchain and wine, the real HTTP servers of the interop test, groff for the
# manual page, the shells of the completion tests, clang 16 with its runtime for the fuzzers.
packages=("${build_packages[@]}" g++-mingw-w64-x86-64 wine wine64 nginx python3 nodejs groff-base
          bash-completion zsh fish clang-16 libclang-rt-16-dev)

total_passed=0
total_failed=0
failed_steps=()

note() { printf '\n==> %s\n' "$*"; }

# configure_and_build DIR CMAKE-ARGS...
configure_and_build() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
  ninja -C "$dir" -j "$jobs"
}

# run_ctest NAME DIR: runs the build's tests and adds them to the totals.
run_ctest() {
  local name=$1 dir=$2 log="$2/ctest.log" status summary passed failed all
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure >"$log" 2>&1
  status=$?
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    cat "$log"
    echo "$name: ctest gave no summary"
    return 1
  fi
  [ "$status" -eq 0 ] || sed -n '/The following tests FAILED/,$p;/\*\*\*Failed\|\*\*\*Timeout\|Not Run/p' "$log"
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  all=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
  passed=$((all - failed))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  echo "$name: $summary (full output: $log)"
  return "$status"
}

step_linux() {
  configure_and_build build && run_ctest linux build
}

step_windows() {
  configure_and_build build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake || return 1
  # The first start of wine creates its prefix; that must not eat into a test's time.
  wineboot -i >/dev/null 2>&1
  wine cmd /c exit >/dev/null 2>&1
  run_ctest windows build-win64
}

step_sanitizers() {
  configure_and_build build-asan -DWDMR_SANITIZE=address,undefined -DWDMR_BENCH=OFF && run_ctest sanitizers build-asan
}

# Fuzzing: a clang build of every fuzz_* target, each run for WDMR_FUZZ_SECONDS with its own corpus folder
# (seeded from fuzz/corpus/<name> when that exists).
# libstdc++ 12 offers std::expected only where __cpp_concepts says 202002; clang 16 implements what it needs
# (conditionally trivial special members) but still reports 201907, and clang 14 lacks it.
step_fuzz() {
  local seconds=${WDMR_FUZZ_SECONDS:-30} fuzzer name corpus found=0
  # A cache made with another compiler would be rebuilt without the flags below.
  grep -qs '^CMAKE_CXX_COMPILER:.*clang++-16$' build-fuzz/CMakeCache.txt || rm -rf build-fuzz
  configure_and_build build-fuzz -DWDMR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-16 -DWDMR_BENCH=OFF -DWDMR_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-U__cpp_concepts -D__cpp_concepts=202002L -Wno-builtin-macro-redefined" || return 1
  while IFS= read -r fuzzer; do
    found=1
    name=$(basename "$fuzzer")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null
    echo "fuzzing $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"build-fuzz/$name.log" 2>&1 || {
      tail -n 40 "build-fuzz/$name.log"
      echo "$name: the fuzzer found a fault (log: build-fuzz/$name.log)"
      return 1
    }
    grep -E '^stat::number_of_executed_units' "build-fuzz/$name.log" | sed "s/^/$name: /"
  done < <(find build-fuzz -type f -name 'fuzz_*' -perm -u+x | sort)
  [ "$found" -eq 1 ] || echo "no fuzz_* executables in build-fuzz: fuzzing skipped"
  return 0
}

run_step() {
  note "$1"
  "step_$1" || failed_steps+=("$1")
}

ensure_packages "${packages[@]}" || exit 1
for step in linux windows sanitizers fuzz; do run_step "$step"; done

echo
[ ${#failed_steps[@]} -eq 0 ] || echo "failed steps: ${failed_steps[*]}"
echo "$total_passed passed, $total_failed failed"
[ ${#failed_steps[@]} -eq 0 ] && [ "$total_failed" -eq 0 ]
