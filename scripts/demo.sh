#!/usr/bin/env bash
# Builds wdmr-cli in build/ and shows it at work.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build -G Ninja >/dev/null
ninja -C build -j "$(nproc)" wdmr-cli
cli=build/src/bin/cli/wdmr-cli

echo "\$ wdmr-cli --help"
"$cli" --help
