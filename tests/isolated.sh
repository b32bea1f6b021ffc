#!/bin/sh
# Runs one test with its own HOME, config and runtime folders, offscreen (or the platform
# QAV_TEST_PLATFORM names), German-neutral locale.
set -u
world=$(mktemp -d "${TMPDIR:-/tmp}/qavtest.XXXXXX") || exit 1
mkdir -p "$world/home" "$world/config" "$world/runtime"
chmod 700 "$world/runtime"
HOME="$world/home" XDG_CONFIG_HOME="$world/config" XDG_RUNTIME_DIR="$world/runtime" \
QT_QPA_PLATFORM=${QAV_TEST_PLATFORM:-offscreen} LANG=C LC_ALL=C TZ=Europe/Berlin QT_LOGGING_RULES="qt.multimedia*=false" \
  "$@"
rc=$?
rm -rf "$world"
exit $rc
