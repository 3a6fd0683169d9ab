#!/bin/sh
# Builds the Windows installer from a folder holding wdmr-cli.exe, README.md, LICENSE.txt and
# THIRD-PARTY-NOTICES.txt (the unpacked .zip).
# Usage: scripts/msi/make-msi.sh FOLDER VERSION REVISION OUTPUT.msi
#   REVISION names the exact contents (the commit id): the package code follows from it, the product code
#   from VERSION, so the same input gives the same bytes. SOURCE_DATE_EPOCH gives the package's dates.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
folder=$1 version=$2 revision=$3
output=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
: "${SOURCE_DATE_EPOCH:?must be set}"

# guid_from TEXT: a GUID that follows from TEXT alone (an RFC 9562 version 8 UUID made of its SHA-256).
guid_from() {
  printf '%s' "$1" | sha256sum | tr a-f A-F |
    sed -E 's/^(.{8})(.{4}).(.{3}).(.{3})(.{12}).*/\1-\2-8\3-8\4-\5/'
}

# wixl stamps the summary information with the clock and a random package code: the clock is stopped at
# SOURCE_DATE_EPOCH for it, and msibuild then sets the package code. (wixl finds the files from the
# current folder only: it rejects absolute paths.)
stamp=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
(cd "$folder" && TZ=UTC faketime -f "$stamp" wixl -a x64 -D Version="$version" \
  -D ProductCode="$(guid_from "wdmr-cli product $version")" -o "$output" "$here/wdmr-cli.wxs")
# wixl has no Environment element: the PATH entry is a table row and the two standard actions that apply it.
# (msibuild accepts -s only as its last option.)
msibuild "$output" -i "$here/Environment.idt" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)" \
  -s "Wendmoor node RPC client" "The wdmr-cli developers" "x64;1033" "{$(guid_from "wdmr-cli package $revision")}"
