#!/usr/bin/env bash
# Builds the project and runs every test, one CMake preset (CMakePresets.json) a step: the Linux build
# (build/), the Windows build under wine (build-win64/), the release packages built twice from HEAD and the
# installer under wine (build-release/), an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/),
# a clang 16 Release build with its tests (build-clang/) and the fuzzers (build-fuzz/). Exits non-zero when
# any step fails; ends with one line "N passed, N failed".
#
# Environment: WDMR_FUZZ_SECONDS (default 30) is how long each fuzzer runs.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc)
export WINEDEBUG=-all
source scripts/ensure-packages.sh
# Beyond the build: the Windows toolchain and wine, the real HTTP servers of the interop test, groff for the
# manual page, what scripts/package.sh uses (all here, as its two parallel runs must not both install) and
# lintian for its .deb, the shells of the completion tests, clang 16 with its runtime for the fuzzers.
# shellcheck disable=SC2206 # one word per package
packages=($build_packages g++-mingw-w64-x86-64 wine wine64 nginx python3 nodejs groff-base
          dpkg-dev fakeroot zip unzip git wixl msitools faketime lintian bash-completion zsh fish clang-16
          libclang-rt-16-dev)

total_passed=0
total_failed=0
failed_steps=()

note() { printf '\n==> %s\n' "$*"; }

# configure_and_build PRESET DIR CMAKE-ARGS...
configure_and_build() {
  local preset=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  cmake --preset "$preset" "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
  cmake --build --preset "$preset" -j "$jobs"
}

# run_ctest PRESET DIR: runs the build's tests and adds them to the totals.
run_ctest() {
  local name=$1 dir=$2 log="$2/ctest.log" status summary passed failed all
  ctest --preset "$name" -j "$jobs" >"$log" 2>&1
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
  configure_and_build linux build && run_ctest linux build
}

step_windows() {
  configure_and_build windows build-win64 || return 1
  # The first start of wine creates its prefix; that must not eat into a test's time.
  wineboot -i >/dev/null 2>&1
  wine cmd /c exit >/dev/null 2>&1
  run_ctest windows build-win64
}

# The packages of HEAD (uncommitted work is not in them), Release builds: two builds give the same bytes, each
# package holds what it should (checked against the Linux build's install too), and the installer installs,
# upgrades and uninstalls under wine.
step_release() {
  tests/release/reproducible.sh build-release && tests/release/check_packages.sh build-release/a/packages build &&
    tests/release/msi_wine.sh build-release/a/packages
}

step_sanitizers() {
  configure_and_build sanitizers build-asan && run_ctest sanitizers build-asan
}

step_clang() {
  configure_and_build clang build-clang && run_ctest clang build-clang
}

# Fuzzing: a clang build of the fuzzers, each run by ctest for WDMR_FUZZ_SECONDS on its seeds and the inputs
# found by earlier runs.
step_fuzz() {
  # A cache made with another compiler would keep that compiler.
  grep -qs '^CMAKE_CXX_COMPILER:.*clang++-16$' build-fuzz/CMakeCache.txt || rm -rf build-fuzz
  configure_and_build fuzz build-fuzz "-DWDMR_FUZZ_SECONDS=${WDMR_FUZZ_SECONDS:-30}" || return 1
  run_ctest fuzz build-fuzz || return 1
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$NF} /^stat::number_of_executed_units/{print name ": " $0}' \
    build-fuzz/Testing/Temporary/LastTest.log
}

run_step() {
  note "$1"
  "step_$1" || failed_steps+=("$1")
}

ensure_packages "${packages[@]}" || exit 1
for step in linux windows release sanitizers clang fuzz; do run_step "$step"; done

echo
[ ${#failed_steps[@]} -eq 0 ] || echo "failed steps: ${failed_steps[*]}"
echo "$total_passed passed, $total_failed failed"
[ ${#failed_steps[@]} -eq 0 ] && [ "$total_failed" -eq 0 ]
