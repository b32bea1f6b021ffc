#!/bin/sh
# Runs a command with an accessibility bus of its own session (start it inside
# dbus-run-session) and Qt's bridge to it switched on, so that the accessibility events a
# screen reader would hear are raised. The bus goes when the command ends.
set -u
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
# The launcher registers the bus on the session before any program looks for it.
tries=0
while [ $tries -lt 50 ] && ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null 2>&1; do
  sleep 0.1
  tries=$((tries + 1))
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QAV_TEST_A11Y=1 "$@"
rc=$?
kill $launcher 2>/dev/null
wait $launcher 2>/dev/null
exit $rc
