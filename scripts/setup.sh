#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the missing Debian packages, then
# configures and builds (incrementally after the first run) into ./build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6 qt6-translations-l10n
          libbenchmark-dev xvfb xauth faketime imagemagick clang-format remind x11-utils xdotool openbox
          dpkg-dev file desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libical-dev
          python3-icalendar python3-dateutil khal libicu-dev
          at-spi2-core dbus-daemon python3-pyatspi dbus trayer
          qt6-wayland weston libwayland-dev wayland-protocols libwayland-bin qt6-base-private-dev libglib2.0-bin
          qtkeychain-qt6-dev radicale xandikos gnome-keyring libsecret-tools openssl ccache
          sway grim wtype dunst xfce4-notifyd notification-daemon libnotify-bin qt6ct calcurse
          php-cli php-sqlite3 php-sabre-dav python3-gi gir1.2-ebookcontacts-1.2 python3-recurring-ical-events
          poppler-utils cups printer-driver-cups-pdf)
# The calendar tests also run JavaScript readers (below): Debian's Node.js only when none is there.
command -v node >/dev/null || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# ccache with paths taken relative to the checkout, so a fresh clone in another folder
# (CI's) reuses the objects of earlier builds on this machine; a cold cache only costs time.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# With --sanitize: a second build folder with AddressSanitizer and
# UndefinedBehaviorSanitizer, tests only (no benchmarks).
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DQAV_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  fi
else
  build="$root/build"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
fi
# The JavaScript calendar readers the calendar tests run (node-ical, ical.js), at the exact
# versions of tests/collector/npm/package-lock.json, into "$build/npm"; nothing is done when
# that folder already holds them.
npm_dir="$build/npm"
npm_spec="$root/tests/collector/npm"
if command -v npm >/dev/null; then
  # The copy of the lock file in "installed" is written only after a complete install.
  if ! cmp -s "$npm_spec/package-lock.json" "$npm_dir/installed"; then
    rm -f "$npm_dir/installed"
    mkdir -p "$npm_dir"
    cp "$npm_spec/package.json" "$npm_spec/package-lock.json" "$npm_dir/"
    npm ci --prefix "$npm_dir" --no-audit --no-fund --loglevel=error >/dev/null
    cp "$npm_spec/package-lock.json" "$npm_dir/installed"
  fi
fi
cmake --build "$build" -- -j"$(nproc)"
