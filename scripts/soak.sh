#!/usr/bin/env bash
# A long run of talvo in a window of its own X server, its time of day running 120
# times faster than the real one (libfaketime), so that ten minutes see twenty hours
# of figures, midnight's blank minutes among them. Every 30 s it samples talvo's
# resident memory, threads and open descriptors; at the end it ends talvo with
# SIGTERM and says whether the three stayed flat. Not part of `make test`.
#
# usage: scripts/soak.sh [minutes] [seconds between samples] [speed]
# TALVO names the program (default: the release build's).
set -euo pipefail

minutes=${1:-10}
interval=${2:-30}
speed=${3:-120}
talvo=${TALVO:-build/release/src/system/talvo}
faketime_library=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 | head -n 1)
rss_tolerance_kb=2048  # allocator noise, not growth

workdir=$(mktemp -d)
xvfb_pid='' talvo_pid=''
cleanup() {
  [[ -n $talvo_pid ]] && kill -KILL "$talvo_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb writes the display number it took on descriptor 3 once it takes clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$workdir/display" \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $workdir/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$workdir/display")"

# Noon, so that the run crosses midnight; every clock is faked, the monotonic one too.
env XDG_RUNTIME_DIR="$workdir" LD_PRELOAD="$faketime_library" \
  FAKETIME="@$(date +%F) 12:00:00 x$speed" \
  "$talvo" --window-keys </dev/null >"$workdir/stdout" 2>"$workdir/stderr" &
talvo_pid=$!

sample() {
  local status=/proc/$talvo_pid/status
  printf '%6s %10s %8s %4s\n' "$1" "$(awk '/^VmRSS/ {print $2}' "$status")" \
    "$(awk '/^Threads/ {print $2}' "$status")" "$(ls "/proc/$talvo_pid/fd" | wc -l)"
}

sleep 5  # past start-up, so that the first sample is the window drawing
echo "second rss_kb threads fds" | awk '{printf "%6s %10s %8s %4s\n", $1, $2, $3, $4}'
samples=$(( minutes * 60 / interval ))
for i in $(seq 0 "$samples"); do
  (( i > 0 )) && sleep "$interval"
  kill -0 "$talvo_pid" 2>/dev/null || { echo "talvo ended early"; cat "$workdir/stderr"; exit 1; }
  sample $(( i * interval ))
done | tee "$workdir/samples"

kill -TERM "$talvo_pid"
status=0
wait "$talvo_pid" || status=$?
talvo_pid=''
echo "end on SIGTERM: status $status; standard error: $(wc -c <"$workdir/stderr") bytes"

# Flat: threads and descriptors never change, resident memory stays within the
# tolerance of its first sample.
awk -v tolerance="$rss_tolerance_kb" -v ended="$status" '
  NR == 1 { rss = $2; threads = $3; fds = $4 }
  {
    if ($2 - rss > grown) grown = $2 - rss
    if ($3 != threads || $4 != fds) changed = 1
  }
  END {
    printf "largest growth of resident memory: %d kB\n", grown
    flat = grown <= tolerance && !changed && ended == 0
    print flat ? "flat" : "NOT flat"
    exit flat ? 0 : 1
  }' "$workdir/samples"
