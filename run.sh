#!/usr/bin/env bash
# Sets everything up and starts the suite: the tray resident and the output, both with the
# bundled sample collection examples/Jahrestage.qav as the standard collection.
# Without a display it runs under xvfb-run and saves a screenshot of what it shows.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
bin="$root/build/bin"
cd "$root/examples"   # the default standard collection "Jahrestage.qav" is found here

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/QAV 20" &
  exec "$bin/QAV20- Ausgabe"
fi

shots="$root/shots"
mkdir -p "$shots"
# A private settings folder, so a headless demonstration leaves the user's settings alone.
demo=$(mktemp -d)
export XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/QAV20" && chmod 700 "$XDG_RUNTIME_DIR"
# The demonstration shows the controller's idle test and its question.
printf '[Browser]\nLeerlauftest=1\n' > "$XDG_CONFIG_HOME/QAV20/QAV20.ini"
echo "No display: running the suite under xvfb-run."
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bin="$1"; shots="$2"
  # Without a window manager every window opens at the top left, so each program is
  # photographed on its own, found by its caption.
  shoot() {
    local id
    for _ in $(seq 1 40); do
      id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
      [ -n "$id" ] && break
      sleep 0.25
    done
    sleep 1
    [ -n "$id" ] || { echo "not seen: $1"; return; }
    if [ "${3:-}" = whole ]; then import -window root "$shots/$2.png"; else import -window "$id" "$shots/$2.png"; fi
  }
  "$bin/QAV 20" & pids=$!
  shoot "Qavimor 2.0" tray-info
  "$bin/QAV20- Ausgabe" & pids="$pids $!"
  shoot "QAV 2.0 - Ausgabe" output
  import -window root "$shots/suite.png"
  "$bin/QAV20- Sammler" "$PWD/Jahrestage.qav" & pids="$pids $!"
  shoot "QAV 2.0 - Sammlungen" collector
  "$bin/QAV20- Zentrale" & pids="$pids $!"
  shoot "QAV 2.0 - Zentrale" centre
  kill $pids 2>/dev/null
  wait 2>/dev/null
  # The controller with the idle test on asks before it starts the output (whole screen:
  # the question stands over its window).
  "$bin/QAV20- Kontrolleur" "$PWD/Jahrestage.qav" & pids=$!
  shoot "QAV 2.0 - Kontrolleur" controller whole
  kill $pids 2>/dev/null
  wait 2>/dev/null
  true
' _ "$bin" "$shots"
rm -rf "$demo"
echo "Screenshots in $shots: suite.png (tray resident and output together), tray-info.png, output.png, collector.png, centre.png, controller.png"
