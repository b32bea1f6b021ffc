#!/usr/bin/env bash
# Sets everything up, checks the code format and runs every test: once on the normal
# build, once on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
cd "$root/build"
ctest --output-on-failure -j2 --timeout 300

"$root/scripts/setup.sh" --sanitize
cd "$root/build-asan"
# Leaks of Qt's own caches at exit are not ours; the libfaketime preload comes before
# the sanitizer runtime in whole-program tests of a date change.
export ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j2 --timeout 600
