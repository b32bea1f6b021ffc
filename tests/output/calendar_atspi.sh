#!/bin/sh
# What a screen reader hears of the output's calendar, through the real accessibility bus:
# the output runs on an X server with openbox on a fixed day, F2 opens the calendar and the
# keys move its day; a listener (python3-pyatspi) must hear the focus on the month view and,
# after every key, the new day in words and the header as it shows it. Run inside
# xvfb-run, dbus-run-session and with-a11y-bus.sh.
set -u
world=$(mktemp -d "${TMPDIR:-/tmp}/qavatspi.XXXXXX") || exit 1
mkdir -p "$world/home" "$world/config" "$world/runtime"
chmod 700 "$world/runtime"
export HOME="$world/home" XDG_CONFIG_HOME="$world/config" XDG_RUNTIME_DIR="$world/runtime" LANG=C LC_ALL=C
cp "$QAV_SOURCE_DIR/examples/Jahrestage.qav" "$HOME/"
heard="$world/heard.txt"
pids=""
finish() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  rm -rf "$world"
}
trap finish EXIT

openbox >/dev/null 2>&1 &
pids="$pids $!"
/usr/bin/python3 -c '
import pyatspi, sys
def heard(e):
    try:
        print(e.type, "|", e.source.getRoleName(), "|", e.source.name, "|", e.detail1, flush=True)
    except Exception:
        pass
pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused",
                                       "object:property-change:accessible-name")
pyatspi.Registry.start()
' >"$heard" 2>"$world/listener.err" &
pids="$pids $!"
sleep 2

cd "$HOME" || exit 1
QT_QPA_PLATFORM=xcb faketime "2026-12-14 10:00:00" "$QAV_BIN_DIR/QAV20- Ausgabe" "$HOME/Jahrestage.qav" \
  >"$world/output.log" 2>&1 &
pids="$pids $!"
timeout 20 xdotool search --sync --name "QAV 2.0 - Ausgabe" >/dev/null || { echo "no output window"; exit 1; }
sleep 2
xdotool key F2
timeout 10 xdotool search --sync --name "QAV20 - Kalender" >/dev/null || { echo "no calendar"; exit 1; }
sleep 1
for key in Right Next ctrl+Next; do
  xdotool key "$key"
  sleep 0.7
done
xdotool key Tab
sleep 0.5
xdotool key Left
sleep 1

rc=0
expect() {
  if ! grep -qF -- "$1" "$heard"; then
    echo "not heard: $1"
    rc=1
  fi
}
expect "object:state-changed:focused | panel | Montag, 14. Dezember 2026 | 1"
expect "object:property-change:accessible-name | panel | Dienstag, 15. Dezember 2026"
expect "object:property-change:accessible-name | label | Di, 15.12.'26"
expect "object:property-change:accessible-name | panel | Freitag, 15. Januar 2027"
expect "object:property-change:accessible-name | panel | Samstag, 15. Januar 2028"
expect "object:property-change:accessible-name | label | Sa, 15.01.'28"
expect "object:state-changed:focused | scroll bar | Jahr | 1"
expect "object:property-change:accessible-name | panel | Freitag, 15. Januar 2027"
if [ $rc -ne 0 ]; then
  echo "heard:"
  cat "$heard"
fi
exit $rc
