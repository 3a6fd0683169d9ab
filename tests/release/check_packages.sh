#!/usr/bin/env bash
# What each package holds, as its users and tools expect it: lintian finds nothing in the .deb (no error,
# warning or info tag that is not overridden with its reason), every package carries the third-party
# notices, the Windows packages name their text files with an extension, each shell's completion lies where
# that shell reads it, and a plain `cmake --install` of a build puts in place just what the .tar.gz holds.
# Usage: tests/release/check_packages.sh PACKAGES_DIR BUILD_DIR   (BUILD_DIR: a Linux build, configured as
#   by default)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
packages=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "check_packages: $*"
  status=1
}
deb=$(echo "$packages"/*.deb) zip=$(echo "$packages"/*.zip) msi=$(echo "$packages"/*.msi)
tgz=$(echo "$packages"/*.tar.gz)

lintian --fail-on error,warning,info --display-info "$deb" || fail "lintian: ${deb##*/} is not clean"

# Each package unpacked into a folder of its own.
mkdir "$work/deb" "$work/zip" "$work/msi" "$work/tgz"
dpkg-deb -x "$deb" "$work/deb"
unzip -q "$zip" -d "$work/zip"
(cd "$work/msi" && msiextract -C . "$msi" >/dev/null)
tar -xzf "$tgz" -C "$work/tgz" --strip-components=1
notices=$root/doc/third-party-notices.txt
for file in deb/usr/share/doc/wdmr-cli/THIRD-PARTY-NOTICES tgz/share/doc/wdmr-cli/THIRD-PARTY-NOTICES \
  zip/wdmr-cli-*/THIRD-PARTY-NOTICES.txt msi/Wendmoor/wdmr-cli/THIRD-PARTY-NOTICES.txt; do
  # shellcheck disable=SC2086 # the zip's folder is named by a pattern
  cmp -s "$notices" "$work/"$file || fail "$file is not doc/third-party-notices.txt"
done
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$notices" && grep -q "winpthreads" "$notices" ||
  fail "the notices lack the GCC runtime or winpthreads"

without_extension=$(cd "$work" && find zip msi -type f ! -name '*.*')
[ -z "$without_extension" ] || fail "Windows opens no file without an extension: $without_extension"

# zsh reads a Debian package's completion from vendor-completions, one under /usr/local from site-functions.
for file in deb/usr/share/zsh/vendor-completions/_wdmr-cli tgz/share/zsh/site-functions/_wdmr-cli \
  deb/usr/share/bash-completion/completions/wdmr-cli deb/usr/share/fish/vendor_completions.d/wdmr-cli.fish; do
  [ -f "$work/$file" ] || fail "$file is missing"
done

DESTDIR=$work/installed cmake --install "$build" --prefix /prefix >/dev/null || fail "cmake --install failed"
installed=$(cd "$work/installed/prefix" && find . -type f | sort)
archived=$(cd "$work/tgz" && find . -type f | sort)
[ "$installed" == "$archived" ] ||
  fail "cmake --install differs from the .tar.gz:$(diff <(echo "$archived") <(echo "$installed") | sed -n 's/^[<>]/\n&/p')"

[ "$status" -eq 0 ] && echo "check_packages: lintian-clean .deb; notices, names and completions right in all four"
exit "$status"
