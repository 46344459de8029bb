#!/usr/bin/env bash
# Runs a Windows program under wine, headless and quiet, in the wine prefix
# of the build tree it belongs to (build/<preset>/wine), or in the one that
# HALL_WINE_PREFIX names; the first run creates it. The cross-compiling
# emulator: tests, test discovery and the Windows build's own checks all
# come through here.
#   tools/wine-run.sh program.exe [argument ...]
#   tools/wine-run.sh --setup BUILD_DIR    creates the prefix, runs nothing
set -euo pipefail

setup_only=false
if [ "${1:-}" = --setup ]; then
  setup_only=true
  set -- "$2/CMakeCache.txt"
fi
# HALL_WINE_PREFIX names another prefix (a script's own, say); else the build
# tree is the nearest folder above the program with a CMakeCache.
if [ -n "${HALL_WINE_PREFIX:-}" ]; then
  export WINEPREFIX=$HALL_WINE_PREFIX
else
  build=$(cd "$(dirname "$1")" && pwd)
  while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
  [ -f "$build/CMakeCache.txt" ] || { echo "wine-run.sh: $1 is not in a build tree" >&2; exit 125; }
  export WINEPREFIX=$build/wine
fi
export WINEDEBUG=-all
# No window, no mono or gecko installer, no desktop integration.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || wine=$(command -v wine)

# The first start creates the prefix; others wait for it.
if [ ! -f "$WINEPREFIX/.hall-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.hall-ready" ]; then
      "$wine" wineboot --init >"$WINEPREFIX/wineboot.log" 2>&1
      # The temporary folder lies in the build tree beside drive C: (on the
      # same file system, so that the tests can move a run's files onto C:\
      # and back) and on drive Z:, where the build tree's own paths resolve.
      mkdir -p "$WINEPREFIX/tmp"
      windows_tmp="Z:${WINEPREFIX//\//\\}\\tmp"
      for name in TEMP TMP; do
        "$wine" reg add 'HKCU\Environment' /v "$name" /t REG_SZ /d "$windows_tmp" /f >>"$WINEPREFIX/wineboot.log" 2>&1
      done
      wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
      WINEPREFIX=$WINEPREFIX "$wineserver" -w
      touch "$WINEPREFIX/.hall-ready"
    fi
  ) 9>"$WINEPREFIX/.setup-lock"
fi

$setup_only && exit 0
exec "$wine" "$@"
