#!/usr/bin/env bash
# Every benchmark in one run, each ratio printed last with its median and range: the
# map step (bench_map_step), the point loop headless on both backends and in a window (talvo-bench), the start-up
# and the end from outside (bench_start), the pace (bench_pace), and the rates on the
# web and under Wine against the native ones. The window benchmarks get an Xvfb of
# their own with a black root. The machine may be shared: the benchmarks run pinned to
# BENCH_CPU (default: the last processor), and only ratios measured side by side mean
# anything. Run by `make bench`, after the release, web and Windows builds.
# usage: run_benchmarks.sh RELEASE_BUILD WEB_BUILD WINDOWS_BUILD
set -euo pipefail

release=$(realpath "$1") web=$(realpath -m "$2") windows=$(realpath -m "$3")
source_dir=$(realpath "$(dirname "$0")/..")
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
pinned=(taskset -c "$cpu")
work=$(mktemp -d)
xvfb_pid=''
cleanup() {
  [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# NAME then values: the median and the range, as every summary line gives them.
summary() {
  local name=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v name="$name" '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%-36s median %8.3f range %.3f-%.3f (%d)\n", name, m, v[1], v[NR], NR }'
}
# The values of a field named KEY in each line of standard input that has it.
field() { awk -v key="$1" '{ for (i = 1; i < NF; ++i) if ($i == key) print $(i + 1) }'; }
# Runs a benchmark pinned, its output shown as it comes and kept in FILE.
run() {
  local file=$1
  shift
  echo "== $*"
  "${pinned[@]}" "$@" | tee "$work/$file"
}

# Xvfb writes the display number it took on descriptor 3 once it takes clients.
Xvfb -displayfd 3 -br -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "run_benchmarks: Xvfb did not start" >&2; exit 1; }
display=":$(cat "$work/display")"

run map_step "$release/bench/arith/bench_map_step"
run loop_soft "$release/bench/loop/talvo-bench" --arith soft --figures 15 --seconds 15
run loop_x87 "$release/bench/loop/talvo-bench" --arith x87 --figures 15 --seconds 15
DISPLAY=$display run loop_window "$release/bench/loop/talvo-bench" --window --seconds 6
DISPLAY=$display run start "$release/bench/start/bench_start" --runs 9
for round in 1 2 3; do run "pace_$round" "$release/bench/pace/bench_pace" --seconds 2; done
if [[ -d $web/site ]]; then
  run web "$source_dir/bench/web/compare_web_rate.sh" "$release/bench/web/point_loop_rate" \
    "$(command -v node)" "$web/bench/web/point_loop_rate.js" "$source_dir/tests/web/page_session.mjs" \
    "$web/site" 3
fi
if [[ -f $windows/tools/talvo-trace.exe ]]; then
  run windows "$source_dir/bench/windows/compare_windows_rate.sh" "$release/tools/talvo-trace" \
    "$source_dir/cmake/wine_run.sh" "$windows/wine-prefix" "$windows/tools/talvo-trace.exe"
fi

echo "== ratios (median and range over figures, runs or rounds)"
mapfile -t ratios < <(awk '/^figure/ { rows = 1; next } /^median/ { rows = 0 } rows { print $(NF - 2) }' \
                        "$work/map_step")
summary "map_step soft_over_x87" "${ratios[@]}"
for backend in soft x87; do
  mapfile -t ratios < <(grep '^figure' "$work/loop_$backend" | field ratio)
  summary "loop_over_bare_step $backend" "${ratios[@]}"
  mapfile -t ratios < <(grep '^figure' "$work/loop_$backend" | field loop_over_bare_x87)
  summary "loop_over_bare_x87 $backend" "${ratios[@]}"
done
mapfile -t ratios < <(grep '^figure' "$work/loop_window" | field ratio)
summary "loop_over_bare_step window" "${ratios[@]}"
for measure in first_point_ms key_to_gone_ms; do
  mapfile -t times < <(grep '^run' "$work/start" | field "$measure")
  summary "$measure" "${times[@]}"
done
for rate in $(field pace <"$work/pace_1"); do
  mapfile -t ratios < <(cat "$work"/pace_* | awk -v r="$rate" '$2 == r' | field ratio)
  summary "pace_$rate points_over_rate" "${ratios[@]}"
done
if [[ -f $work/web ]]; then
  for engine in page node node_optimised; do
    mapfile -t ratios < <(awk -v e="${engine}_points_per_s" '
      $1 == "native_soft_points_per_s" { for (i = 2; $i != "median"; ++i) native[i] = $i }
      $1 == e { for (i = 2; $i != "median"; ++i) print $i / native[i] }' "$work/web")
    summary "${engine}_over_native" "${ratios[@]}"
  done
fi
if [[ -f $work/windows ]]; then
  for backend in soft x87; do
    mapfile -t ratios < <(awk -v b="$backend" '$1 == b' "$work/windows" | field round_ratios |
                            tr ',' '\n')
    summary "windows_over_native $backend" "${ratios[@]}"
  done
fi
