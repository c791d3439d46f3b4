#!/usr/bin/env bash
# The figure computation's rate in the Windows build under Wine against the native
# build, side by side in one run, on each backend: the two trace tools take turns
# computing the same long figure, and their medians are compared. Wine runs the code
# on the processor itself, so a large gap would be the code's, not Wine's; each run's
# start-up (Wine's takes a while) is measured apart and taken off. The machine is
# shared: only the ratios of medians of one run mean anything.
# usage: compare_windows_rate.sh NATIVE_TRACE WINDOWS_TRACE_COMMAND...
set -euo pipefail

native=$1
shift
windows=("$@")
rounds=3 points=20000000
if [[ ! -x "$native" ]]; then
  echo "no native trace tool at $native: build the release preset first" >&2
  exit 1
fi

now_ns() { date +%s%N; }
# Nanoseconds that one run takes: the command, then its arguments.
run_ns() {
  local start
  start=$(now_ns)
  "$@" >/dev/null
  echo $(($(now_ns) - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Points a second, from the median of long runs less the median of short ones.
rate() { awk -v long="$1" -v short="$2" -v n="$points" 'BEGIN { printf "%.0f", n / ((long - short) * 1e-9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Wine's server stays up a few seconds after its last program: the runs follow each
# other closely, after one that starts it.
"${windows[@]}" --points 1 >/dev/null
for backend in soft x87; do
  long=(--arith "$backend" --time 12:34:56.78 --points "$points" --every "$points")
  short=(--arith "$backend" --time 12:34:56.78 --points 1)
  native_long=() native_short=() windows_long=() windows_short=()
  for ((round = 0; round < rounds; ++round)); do
    native_long+=("$(run_ns "$native" "${long[@]}")")
    windows_long+=("$(run_ns "${windows[@]}" "${long[@]}")")
    native_short+=("$(run_ns "$native" "${short[@]}")")
    windows_short+=("$(run_ns "${windows[@]}" "${short[@]}")")
  done
  native_start=$(printf '%s\n' "${native_short[@]}" | median)
  windows_start=$(printf '%s\n' "${windows_short[@]}" | median)
  native_rate=$(rate "$(printf '%s\n' "${native_long[@]}" | median)" "$native_start")
  windows_rate=$(rate "$(printf '%s\n' "${windows_long[@]}" | median)" "$windows_start")
  # Each round's long runs against each other, less the median start-ups, for the range.
  round_ratios=()
  for ((round = 0; round < rounds; ++round)); do
    round_ratios+=("$(ratio "$((${native_long[round]} - native_start))" \
                            "$((${windows_long[round]} - windows_start))")")
  done
  echo "$backend native_points_per_s $native_rate windows_points_per_s $windows_rate" \
       "ratio $(ratio "$windows_rate" "$native_rate") round_ratios $(IFS=,; echo "${round_ratios[*]}")"
done
