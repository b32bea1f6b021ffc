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
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
echo "No display: running the suite under xvfb-run."
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bin="$1"; shots="$2"
  "$bin/QAV 20" & tray=$!
  sleep 2
  "$bin/QAV20- Ausgabe" & out=$!
  sleep 4
  import -window root "$shots/suite.png"
  "$bin/QAV20- Sammler" "$PWD/Jahrestage.qav" & col=$!
  "$bin/QAV20- Zentrale" & cen=$!
  "$bin/QAV20- Kontrolleur" "$PWD/Jahrestage.qav" & con=$!
  sleep 4
  import -window root "$shots/programs.png"
  kill $tray $out $col $cen $con 2>/dev/null || true
  wait 2>/dev/null || true
' _ "$bin" "$shots"
rm -rf "$demo"
echo "Screenshots: $shots/suite.png (tray resident and output), $shots/programs.png (all five programs)"
