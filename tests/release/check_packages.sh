#!/usr/bin/env bash
# What each package holds, as its users and tools expect it: lintian finds nothing in the .deb, even
# pedantic or experimental, and its overrides are only those defended below; every Linux program uses the
# system's C library as a shared library, the same program in the .deb and the .tar.gz, and the .deb
# depends on the C library version that the program needs, as the README says; every package carries the
# third-party notices, the Windows packages name their text files with an extension, each shell's
# completion lies where that shell reads it, a plain `cmake --install` of a build puts in place just what
# the .tar.gz holds, and the source tarball holds the commit's files.
# Usage: tests/release/check_packages.sh PACKAGES_DIR BUILD_DIR   (BUILD_DIR: a Linux build, configured as
#   by default; the packages made from HEAD of this checkout)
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
tgz=$(echo "$packages"/*-linux-*.tar.gz) source_tgz=$(echo "$packages"/*-source.tar.gz)

# Overridden tags stay out of lintian's output; any other tag, of any level, is a finding.
findings=$(lintian --pedantic -I -E "$deb" 2>/dev/null) || fail "lintian failed on ${deb##*/}"
[ -z "$findings" ] || fail "lintian on ${deb##*/}:"$'\n'"$findings"

# Each package unpacked into a folder of its own.
mkdir "$work/deb" "$work/zip" "$work/msi" "$work/tgz"
dpkg-deb -x "$deb" "$work/deb"
unzip -q "$zip" -d "$work/zip"
(cd "$work/msi" && msiextract -C . "$msi" >/dev/null)
tar -xzf "$tgz" -C "$work/tgz" --strip-components=1
# The overrides this test defends, each with its reason, and which the .deb's file must give above it:
#   initial-upload-closes-no-bugs: the package is not uploaded to Debian, so no bug asks for it.
defended="initial-upload-closes-no-bugs"
previous=""
while IFS= read -r line; do
  case $line in
    '#'* | '') ;;
    *)
      tag=$(echo "$line" | awk '{ print $2 }')
      case " $defended " in *" $tag "*) ;; *) fail "lintian override of $tag: not one with a defended reason" ;; esac
      case $previous in '#'*) ;; *) fail "lintian override of $tag has no reason above it" ;; esac
      ;;
  esac
  previous=$line
done <"$work/deb/usr/share/lintian/overrides/wdmr-cli"

# The C library shared: a program with it linked in needs no libc.so.6. The .deb's Depends, made from the
# program, must ask for the newest C library version the program needs, and the README name it.
program=$work/deb/usr/bin/wdmr-cli
for file in "$program" "$work/tgz/bin/wdmr-cli"; do
  readelf -d "$file" | grep -q '(NEEDED).*\[libc\.so\.6\]' || fail "${file#"$work/"} does not use libc.so.6"
done
cmp -s "$program" "$work/tgz/bin/wdmr-cli" || fail "the .deb and the .tar.gz hold different programs"
versions=$(readelf -V --wide "$program" | sed -n 's/.*Name: GLIBC_\([^ ]*\) .*/\1/p' | sort -uV)
unseen=$(echo "$versions" | grep -v '^[0-9.]*$')
[ -z "$unseen" ] || fail "the program needs C library versions that no symbol shows dpkg-shlibdeps: $unseen"
newest=$(echo "$versions" | grep '^[0-9.]*$' | tail -n 1)
depends=$(dpkg-deb -f "$deb" Depends)
case ", $depends," in
  *", libc6 (>= $newest),"*) ;;
  *) fail "Depends ($depends) does not ask for libc6 (>= $newest), the newest version the program needs" ;;
esac
grep -q "glibc $newest or newer" "$root/README.md" || fail "the README does not say the program needs glibc $newest"
built_using=$(dpkg-deb -f "$deb" Built-Using)
[[ $built_using =~ ^gcc-[0-9]+\ \(=\ [^\)]+\)$ ]] || fail "Built-Using ($built_using) does not name just GCC's source"

# The source tarball: the commit's files under wdmr-cli-VERSION/.
version=$(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')
in_tarball=$(tar -tzf "$source_tgz" | grep -v '/$' | sed "s|^wdmr-cli-$version/||" | sort)
in_commit=$(git -C "$root" ls-tree -r --name-only HEAD | sort)
[ "$in_tarball" == "$in_commit" ] ||
  fail "${source_tgz##*/} is not HEAD's files under wdmr-cli-$version/:$(diff <(echo "$in_commit") <(echo "$in_tarball") | sed -n 's/^[<>]/\n&/p' | head -n 20)"

news=$(sed -n 's/^## \([0-9][^ ]*\)$/\1/p' "$root/NEWS.md" | head -n 1)
[ "$news" == "$version" ] || fail "NEWS.md's newest version is ${news:-none}, the packages' $version"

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

# The README's install under a prefix and its removal leave the prefix as they found it.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share/doc" && touch "$prefix/bin/other"
tar --strip-components=1 --no-overwrite-dir -C "$prefix" -xzf "$tgz"
[ -x "$prefix/bin/wdmr-cli" ] || fail "the .tar.gz put no bin/wdmr-cli under its prefix"
tar -tzf "$tgz" | sed -n 's|^[^/]*/\(.*[^/]\)$|'"$prefix"'/\1|p' | xargs rm -f && rmdir "$prefix/share/doc/wdmr-cli" ||
  fail "the README's removal failed"
left=$(cd "$prefix" && find . -type f | sort)
[ "$left" == "./bin/other" ] || fail "the README's removal left files: $left"

DESTDIR=$work/installed cmake --install "$build" --prefix /prefix >/dev/null || fail "cmake --install failed"
installed=$(cd "$work/installed/prefix" && find . -type f | sort)
archived=$(cd "$work/tgz" && find . -type f | sort)
[ "$installed" == "$archived" ] ||
  fail "cmake --install differs from the .tar.gz:$(diff <(echo "$archived") <(echo "$installed") | sed -n 's/^[<>]/\n&/p')"

[ "$status" -eq 0 ] && echo "check_packages: lintian-clean .deb, the C library shared; notices, names and completions right in all four; the source"
exit "$status"
