#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX, a folder of the build's own
# (never the user's ~/.wine), without the user's display unless DISPLAY is given as
# TALVO_WINE_DISPLAY. The first run makes the prefix; runs in parallel wait for it.
# usage: wine_run.sh PREFIX PROGRAM.exe [ARGUMENT...]
set -euo pipefail

prefix=$(realpath -m "$1")
shift
wine_dir=/usr/lib/wine
export WINEPREFIX=$prefix WINEDEBUG=-all
unset WAYLAND_DISPLAY
if [[ -n "${TALVO_WINE_DISPLAY:-}" ]]; then export DISPLAY=$TALVO_WINE_DISPLAY; else unset DISPLAY; fi

make_prefix() {
  rm -rf "$prefix"
  "$wine_dir/wine64" wineboot --init >/dev/null 2>&1
  "$wine_dir/wineserver64" -w
  [[ -f "$prefix/system.reg" ]] || { echo "wineboot made no prefix in $prefix" >&2; exit 1; }
}

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  [[ -f "$prefix/system.reg" ]] || make_prefix
) 9>"$prefix.lock"
exec "$wine_dir/wine64" "$@"
