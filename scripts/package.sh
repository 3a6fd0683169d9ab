#!/bin/sh
# Builds the release packages from the committed state of this checkout (HEAD, exported afresh):
# wdmr-cli-VERSION-win64.zip and wdmr-cli-VERSION-win64.msi, wdmr-cli-VERSION-linux-x86_64.tar.gz and
# wdmr-cli_VERSION-1_amd64.deb, and the commit's source as wdmr-cli-VERSION-source.tar.gz, with one
# SHA256SUMS beside them. Two runs from the same commit give the same bytes, in whatever folder and at
# whatever time they run.
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: out under the project root; packages in OUTPUT_DIR/packages)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute, as the compiler sees it: the compile flags below map it away.
mkdir -p "${1:-$root/out}"
out=$(cd "${1:-$root/out}" && pwd)

. "$root/scripts/ensure-packages.sh"
ensure_packages cmake ninja-build g++ g++-mingw-w64-x86-64 dpkg-dev fakeroot zip unzip gzip git \
  wixl msitools faketime >&2

# Nothing of this machine or this moment may reach the packages: every date is the commit's (CPack clamps
# file times to SOURCE_DATE_EPOCH and leaves the gzip headers without one), modes do not follow the
# caller's umask, zip's local times are UTC and file lists sort the same everywhere.
umask 022
export TZ=UTC LC_ALL=C
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
commit=$(git -C "$root" rev-parse HEAD)

src=$out/source
packages=$out/packages
rm -rf "$src" "$out/build-linux" "$out/build-win64" "$out/deb-tree" "$out/msi-files" "$packages"
mkdir -p "$src" "$packages"
git -C "$root" archive HEAD | tar -x -C "$src"

# Release, warnings as errors. The folders of this run are written as "." wherever the compiler would record
# them: in __FILE__ and in debug data. (CMake hands the flags to a shell: the quotes keep a path with a blank
# one word.)
build() { # build dir, compile flags beyond those, extra cmake arguments...
  dir=$1 flags=$2
  shift 2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWDMR_WERROR=ON -DWDMR_TESTS=OFF -DWDMR_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=\"-ffile-prefix-map=$src=.\" \"-ffile-prefix-map=$dir=.\" $flags" "$@" >/dev/null
  ninja -C "$dir" >/dev/null
}
pack() { # build dir, CPack generator
  # CPack records the owner of each file: under fakeroot that is root, whoever builds.
  (cd "$1" && fakeroot cpack -G "$2" -B "$packages" >/dev/null)
}
# Hardened as Debian builds its packages: fortified C library calls (full RELRO and binding at start are
# the program's own link options). WDMR_MAINTAINER ("Name <address>") names who makes the .deb.
build "$out/build-linux" -D_FORTIFY_SOURCE=2 ${WDMR_MAINTAINER:+"-DWDMR_MAINTAINER=$WDMR_MAINTAINER"}
pack "$out/build-linux" TGZ
# The .deb installs under /usr, where Debian's zsh looks in vendor-completions.
cmake -DWDMR_ZSH_COMPLETION_DIR=share/zsh/vendor-completions "$out/build-linux" >/dev/null
pack "$out/build-linux" DEB
# The linker would stamp the .exe with the time of the link (strip then stamps SOURCE_DATE_EPOCH).
build "$out/build-win64" "" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp
pack "$out/build-win64" ZIP
rm -rf "$packages/_CPack_Packages"

# CPack adds the on-disk size of folders into Installed-Size, and that differs between file systems. The .deb
# is remade by dpkg-deb with the size dpkg-gencontrol would give: each file in KiB rounded up, 1 for a folder.
deb=$(echo "$packages"/*.deb)
tree=$out/deb-tree
dpkg-deb -R "$deb" "$tree"
size=$(find "$tree" -mindepth 1 -path "$tree/DEBIAN" -prune -o -type f -printf '%s\n' -o -printf '1\n' |
  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$tree/DEBIAN/control"
# The program contains libstdc++ and libgcc: Debian names the source package of what a static link took
# in, in Built-Using, found from the very archives the compiler links.
built_using=$(for archive in libstdc++.a libgcc.a libgcc_eh.a; do
  dpkg -S "$(realpath "$(g++ -print-file-name=$archive)")" | cut -d: -f1
done | sort -u | xargs dpkg-query -W -f='${source:Package} (= ${source:Version})\n' | sort -u | paste -sd, | sed 's/,/, /g')
sed -i "/^Installed-Size:/a Built-Using: $built_using" "$tree/DEBIAN/control"
dpkg-deb --root-owner-group -Zgzip -b "$tree" "$deb" >/dev/null
rm -rf "$tree"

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

# The installer holds the very files of the zip (unzip gives them back their times).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build-win64/CMakeCache.txt")
files=$out/msi-files/wdmr-cli-$version-win64
unzip -q "$packages/wdmr-cli-$version-win64.zip" -d "$out/msi-files"
if command -v wine >/dev/null; then
  WINEDEBUG=-all wine "$files/wdmr-cli.exe" --help >/dev/null ||
    { echo "wdmr-cli.exe from the .zip does not start under wine" >&2; exit 1; }
fi
"$src/scripts/msi/make-msi.sh" "$files" "$version" "$commit" "$packages/wdmr-cli-$version-win64.msi"
rm -rf "$out/msi-files"

# The source of the commit, for whoever wants to rebuild or study what the packages hold; its files dated
# by the commit, as git archive does for a commit, in one top folder.
git -C "$root" archive --format=tar "--prefix=wdmr-cli-$version/" "$commit" | gzip -9n \
  >"$packages/wdmr-cli-$version-source.tar.gz"

(cd "$packages" && sha256sum wdmr-cli* >SHA256SUMS)

for p in "$packages"/*.zip; do echo "== $p"; unzip -Z1 "$p"; done
for p in "$packages"/*.msi; do echo "== $p"; msiextract --list "$p"; done
for p in "$packages"/*-linux-*.tar.gz; do echo "== $p"; tar -tzf "$p"; done
for p in "$packages"/*.deb; do echo "== $p"; dpkg-deb -f "$p" Package Version Depends; dpkg-deb -c "$p"; done
echo "== $packages/SHA256SUMS"
cat "$packages/SHA256SUMS"
