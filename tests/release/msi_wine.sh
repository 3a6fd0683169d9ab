#!/usr/bin/env bash
# The installer under wine, in a throw-away prefix: installing puts wdmr-cli on the system PATH (a new cmd
# runs it by name), a newer version replaces it, and uninstalling leaves no file, folder, PATH entry or
# product registration behind.
# Usage: tests/release/msi_wine.sh PACKAGES_DIR   (as made by scripts/package.sh: the .msi and the .zip)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
packages=$1

msi=$(echo "$packages"/wdmr-cli-*-win64.msi)
version=${msi##*/wdmr-cli-}
version=${version%-win64.msi}
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT

fail() {
  echo "msi_wine: $*"
  exit 1
}
# path_entries: the system PATH, one entry a line. Empty entries are dropped: removing an entry, wine's msiexec
# takes the ";" after it along, never the one before, so the appended entry's own separator stays behind
# (an entry put first would leave none, but would also come before the system folders).
path_entries() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH | tr -d '\r' |
    sed -n 's/^ *PATH *REG_[A-Z_]* *//p' | tr ';' '\n' | sed '/^$/d'
}
registered() { # MSI: whether the product of MSI is installed
  local code
  code=$(msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
  wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code" >/dev/null 2>&1
}
folder="$WINEPREFIX/drive_c/Program Files/Wendmoor"
entry='C:\Program Files\Wendmoor\wdmr-cli\'

wineboot -i >/dev/null 2>&1
before=$(path_entries)

wine msiexec /i "$msi" /qn || fail "installing $msi failed"
help=$(wine cmd /c wdmr-cli --help) || fail "wdmr-cli --help in a new cmd failed"
[[ $help == "Wendmoor node RPC client"* ]] || fail "a new cmd did not run wdmr-cli from the PATH: '$help'"
for file in wdmr-cli.exe README.md LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -f "$folder/wdmr-cli/$file" ] || fail "$file is not in $folder/wdmr-cli"
done

# The same files as a newer version: it must take the place of the installed one.
newer_version="$((${version%%.*} + 1)).0.0"
unzip -q "$packages/wdmr-cli-$version-win64.zip" -d "$work"
SOURCE_DATE_EPOCH=0 "$root/scripts/msi/make-msi.sh" "$work/wdmr-cli-$version-win64" "$newer_version" upgrade-test \
  "$work/newer.msi"
wine msiexec /i "$work/newer.msi" /qn || fail "installing version $newer_version over $version failed"
registered "$work/newer.msi" || fail "version $newer_version is not registered"
! registered "$msi" || fail "version $version is still registered beside $newer_version"
[ "$(path_entries | grep -cxF "$entry")" -eq 1 ] || fail "the PATH has not one entry $entry: $(path_entries)"

wine msiexec /x "$work/newer.msi" /qn || fail "uninstalling failed"
[ ! -e "$folder" ] || fail "uninstalling left $(find "$folder")"
[ "$(path_entries)" == "$before" ] || fail "uninstalling changed the PATH from '$before' to '$(path_entries)'"
! registered "$work/newer.msi" || fail "version $newer_version is still registered after uninstalling"
echo "msi_wine: installed, ran from the PATH, upgraded to $newer_version and uninstalled cleanly"
