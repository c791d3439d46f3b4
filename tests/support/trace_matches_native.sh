#!/usr/bin/env bash
# The trace tool built for another target, run through its runner (Node.js, Wine),
# must print what the native one prints, byte for byte: the reference reading, long
# runs from several readings and of figures chosen by their parameters, on each
# backend the target has.
# usage: trace_matches_native.sh NATIVE_TRACE BACKENDS OTHER_TRACE_COMMAND...
#   BACKENDS: the target's, comma-separated (soft,x87)
set -euo pipefail

native=$1
IFS=, read -ra backends <<<"$2"
shift 2
other=("$@")
if [[ ! -x "$native" ]]; then
  echo "no native trace tool at $native: build the release preset first" >&2
  exit 1
fi

runs=(
  "--time 12:34:56.78"
  "--time 12:34:56.78 --figures 2 --points 3000000 --every 100000"
  "--time 00:00:00.00 --figures 3 --points 1000000 --every 50000"
  "--time 07:15:30.25 --points 4000000 --every 200000"
  "--time 23:59:59.99 --figures 2 --points 2000000 --every 100000"
  "--a 0.81 --points 2000000 --every 100000"
  "--a=-0.4 --b 0.95 --start 1,1 --points 1000000 --every 50000"
  "--a 0.3 --b 1 --start=-10,5.5 --points 1000000 --every 50000"
  "--a 0.999 --b 0.99 --start 0.001,-0.002 --points 1000000 --every 50000"
)
differences=$(mktemp)
trap 'rm -f "$differences"' EXIT
failed=0
for run in "${runs[@]}"; do
  read -ra arguments <<<"$run"
  for backend in "${backends[@]}"; do
    if ! diff <("$native" --arith "$backend" "${arguments[@]}") \
              <("${other[@]}" --arith "$backend" "${arguments[@]}") >"$differences"; then
      echo "differs from the native $backend trace for: $run"
      head -5 "$differences"
      failed=1
    fi
  done
done
[[ $failed -eq 0 ]] && echo "the trace matches the native one for ${#runs[@]} runs on ${backends[*]}"
exit $failed
