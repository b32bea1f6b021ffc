#!/usr/bin/env bash
# Fails when a C++ file differs from the project's .clang-format, or when an include in the
# collector goes against the direction of its folders (check-includes.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
bad=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (run: clang-format -i '$f')"
    bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "format: ok (${#files[@]} files)"
"$root/scripts/check-includes.sh" || bad=1
exit "$bad"
