#!/usr/bin/env bash
# Sets everything up, checks the code format and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
cd "$root/build"
ctest --output-on-failure -j2 --timeout 300
