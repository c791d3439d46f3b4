#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX, a folder of the build's or
# the test's own (never the user's ~/.wine), without the user's display unless one is
# given as TALVO_WINE_DISPLAY. A missing prefix is made first, runs in parallel
# waiting for it; with TALVO_WINE_TEMPLATE, by linking that prefix (made first if
# need be), which takes a moment where making one takes seconds.
# usage: wine_run.sh PREFIX PROGRAM.exe [ARGUMENT...]
#        wine_run.sh PREFIX --stop      ends the prefix's Wine processes
#        wine_run.sh PREFIX --wait      waits till the prefix's Wine processes end
set -euo pipefail

prefix=$(realpath -m "$1")
shift
wine_dir=/usr/lib/wine
export WINEDEBUG=-all
unset WAYLAND_DISPLAY
if [[ -n "${TALVO_WINE_DISPLAY:-}" ]]; then export DISPLAY=$TALVO_WINE_DISPLAY; else unset DISPLAY; fi

made() { [[ -f "$1/system.reg" ]]; }

# Without a display and without the .NET and browser engines, whose installers would
# ask to download them: the programs need neither.
make_prefix() {
  rm -rf "$1"
  (
    unset DISPLAY
    export WINEPREFIX=$1 WINEDLLOVERRIDES="mscoree,mshtml="
    "$wine_dir/wine64" wineboot --init >/dev/null 2>&1
    "$wine_dir/wineserver64" -w
  )
  made "$1" || { echo "wineboot made no prefix in $1" >&2; exit 1; }
}

# Wine replaces its registry files rather than writing into them, and writes nothing
# else of the prefix: links of the rest are safe, the registry is copied.
link_prefix() {
  cp -al "$TALVO_WINE_TEMPLATE" "$1.partial"
  for registry in "$1.partial"/*.reg; do cp --remove-destination "$TALVO_WINE_TEMPLATE/${registry##*/}" "$registry"; done
  mv "$1.partial" "$1"
}

# Made once, whoever comes first.
ensure() {
  local target=$1 how=$2
  mkdir -p "$(dirname "$target")"
  (
    flock 9
    made "$target" || "$how" "$target"
  ) 9>"$target.lock"
}

if [[ "${1:-}" == --stop ]]; then
  WINEPREFIX=$prefix "$wine_dir/wineserver64" -k 2>/dev/null || true
  exit 0
fi
if [[ "${1:-}" == --wait ]]; then
  WINEPREFIX=$prefix exec "$wine_dir/wineserver64" -w
fi
if [[ -n "${TALVO_WINE_TEMPLATE:-}" ]]; then
  ensure "$TALVO_WINE_TEMPLATE" make_prefix
  ensure "$prefix" link_prefix
else
  ensure "$prefix" make_prefix
fi
export WINEPREFIX=$prefix
exec "$wine_dir/wine64" "$@"
