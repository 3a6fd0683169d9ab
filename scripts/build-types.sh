#!/usr/bin/env bash
# Builds everything (tests and benchmarks included, warnings as errors) with each of Debian 12's compilers
# (GCC 12, clang 16, mingw-w64's GCC for Windows) in each CMake build type, one folder each under
# build-types/, and prints one line per build. Exits non-zero when any build fails; its log then stays in
# its folder. CI builds only some of these (Release in the packages, clang Release, the default elsewhere);
# this is the whole matrix, for a change to the build or to the compilers.
# Usage: scripts/build-types.sh [BUILD_TYPE...]   (default: Debug Release RelWithDebInfo MinSizeRel)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

types=("$@")
[ ${#types[@]} -gt 0 ] || types=(Debug Release RelWithDebInfo MinSizeRel)
declare -A toolchains=(
  [gcc]=-DCMAKE_CXX_COMPILER=g++
  [clang]=-DCMAKE_CXX_COMPILER=clang++-16
  [mingw]=-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
)
failed=0
for toolchain in gcc clang mingw; do
  for type in "${types[@]}"; do
    dir=build-types/$toolchain-$type
    rm -rf "$dir" && mkdir -p "$dir"
    start=$SECONDS
    if cmake -S . -B "$dir" -G Ninja "-DCMAKE_BUILD_TYPE=$type" -DWDMR_WERROR=ON "${toolchains[$toolchain]}" \
      >"$dir/build.log" 2>&1 && ninja -C "$dir" -j "$(nproc)" >>"$dir/build.log" 2>&1; then
      printf '%-6s %-15s ok      %4ds\n' "$toolchain" "$type" $((SECONDS - start))
      rm -rf "$dir"
    else
      printf '%-6s %-15s FAILED  %4ds  (%s/build.log)\n' "$toolchain" "$type" $((SECONDS - start)) "$dir"
      failed=1
    fi
  done
done
exit "$failed"
