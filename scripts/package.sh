#!/bin/sh
# Builds the release packages from the committed state of this checkout (HEAD, exported afresh):
# wdmr-cli-VERSION-win64.zip, wdmr-cli-VERSION-linux-x86_64.tar.gz and wdmr-cli_VERSION_amd64.deb.
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: out under the project root; packages in OUTPUT_DIR/packages)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out}

. "$root/scripts/ensure-packages.sh"
ensure_packages cmake ninja-build g++ g++-mingw-w64-x86-64 dpkg-dev fakeroot zip unzip gzip git >&2

src=$out/source
packages=$out/packages
rm -rf "$src" "$out/build-linux" "$out/build-win64" "$packages"
mkdir -p "$src" "$packages"
git -C "$root" archive HEAD | tar -x -C "$src"

# The project's own configuration (-O2 with debug information, which the packages strip).
build() { # build dir, extra cmake arguments...
  dir=$1
  shift
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDMR_TESTS=OFF -DWDMR_BENCH=OFF "$@" >/dev/null
  ninja -C "$dir" >/dev/null
  (cd "$dir" && cpack -B "$packages" >/dev/null)
}
build "$out/build-linux"
build "$out/build-win64" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake"
rm -rf "$packages/_CPack_Packages"

# The .exe must start on a bare Windows: it may import only DLLs that every Windows has.
exe=$out/build-win64/wdmr-cli.exe
system_dlls="kernel32.dll ntdll.dll msvcrt.dll ws2_32.dll advapi32.dll user32.dll shell32.dll bcrypt.dll dbghelp.dll"
bad=""
for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
  case " $system_dlls " in
    *" $dll "*) ;;
    *) case $dll in api-ms-win-*) ;; *) bad="$bad $dll" ;; esac ;;
  esac
done
if [ -n "$bad" ]; then
  echo "wdmr-cli.exe imports non-system DLLs:$bad" >&2
  exit 1
fi

if command -v wine >/dev/null; then
  check=$out/zip-check
  rm -rf "$check" && mkdir -p "$check"
  unzip -q "$packages"/*-win64.zip -d "$check"
  WINEDEBUG=-all wine "$(find "$check" -name wdmr-cli.exe)" --help >/dev/null ||
    { echo "wdmr-cli.exe from the .zip does not start under wine" >&2; exit 1; }
  rm -rf "$check"
fi

for p in "$packages"/*.zip; do echo "== $p"; unzip -Z1 "$p"; done
for p in "$packages"/*.tar.gz; do echo "== $p"; tar -tzf "$p"; done
for p in "$packages"/*.deb; do echo "== $p"; dpkg-deb -f "$p" Package Version Depends; dpkg-deb -c "$p"; done
