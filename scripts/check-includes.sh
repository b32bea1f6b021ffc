#!/usr/bin/env bash
# Fails when an include in the collector goes against the direction of its folders: the
# window may use everything, but nothing below it includes from window/, and collection/
# and exchange/ do not include from server/ either, so all but the windows runs without a
# display and all but the server bridge without a network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/collector"
bad=0
# folder:the folders it must not include from
for rule in collection:window,server exchange:window,server server:window; do
  folder=${rule%%:*}
  [ -d "$folder" ] || continue
  IFS=, read -r -a banned <<<"${rule#*:}"
  for b in "${banned[@]}"; do
    if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$b/" "$folder" --include='*.h' --include='*.cpp'); then
      while IFS= read -r hit; do
        echo "include against the direction: collector/$hit ($folder/ must not include from $b/)"
      done <<<"$hits"
      bad=1
    fi
  done
done
[ "$bad" -eq 0 ] && echo "includes: ok (collector/collection, exchange and server do not include from window/; collection and exchange not from server/)"
exit "$bad"
