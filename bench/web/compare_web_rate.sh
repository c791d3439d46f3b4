#!/usr/bin/env bash
# The point loop's rate on the web, in the page in headless chromium and under
# Node.js, against the native software backend, side by side in one run: the three
# take turns, and their medians are compared. V8 never moves a running call onto the
# optimised code it compiles later, and the loop is one call of main: so under Node.js
# it runs in the baseline code throughout, which the page, entered anew at each of its
# turns, leaves. The loop is also timed under Node.js with optimised code only, the
# figure for the generated code itself. The explorer's redraw of the same figure, by
# its parameters, is timed beside the page's (explore_session.mjs, next to the page's
# session).
# usage: compare_web_rate.sh NATIVE_BENCH NODE WEB_BENCH_JS PAGE_SESSION SITE [ROUNDS]
set -euo pipefail

native=$1 node=$2 web=$3 page_session=$4 site=$5 rounds=${6:-3}
seconds=2
if [[ ! -x "$native" ]]; then
  echo "no native bench at $native: build the release preset first" >&2
  exit 1
fi
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

rate() { awk '$1 == "points_per_s" { print $2 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

explore_session=$(dirname "$page_session")/explore_session.mjs
# The first figure of the page's reading, 12:34:56.78 (talvo-trace --parameters).
explorer_query="a=0.8463202&b=0.9998&start=0,12.1&view=-30,-15,30,15"
native_rates=() node_rates=() optimised_rates=() page_rates=() explorer_rates=()
for ((round = 0; round < rounds; ++round)); do
  native_rates+=("$("$native" "$seconds" | rate)")
  node_rates+=("$("$node" --no-experimental-fetch "$web" "$seconds" | rate)")
  optimised_rates+=("$("$node" --no-experimental-fetch --no-liftoff "$web" "$seconds" | rate)")
  page_rates+=("$("$node" "$page_session" "$site" "time=12:34:56.78" 1024x768 $((seconds * 1000)) "$shots" | rate)")
  explorer_rates+=("$("$node" "$explore_session" "$site" "$explorer_query" 1024x768 mouse $((seconds * 1000)) | rate)")
done
native_median=$(printf '%s\n' "${native_rates[@]}" | median)
node_median=$(printf '%s\n' "${node_rates[@]}" | median)
optimised_median=$(printf '%s\n' "${optimised_rates[@]}" | median)
page_median=$(printf '%s\n' "${page_rates[@]}" | median)
explorer_median=$(printf '%s\n' "${explorer_rates[@]}" | median)
echo "native_soft_points_per_s ${native_rates[*]} median $native_median"
echo "node_points_per_s ${node_rates[*]} median $node_median"
echo "node_optimised_points_per_s ${optimised_rates[*]} median $optimised_median"
echo "page_points_per_s ${page_rates[*]} median $page_median"
echo "explorer_points_per_s ${explorer_rates[*]} median $explorer_median"
echo "node_ratio $(ratio "$node_median" "$native_median")"
echo "node_optimised_ratio $(ratio "$optimised_median" "$native_median")"
echo "page_ratio $(ratio "$page_median" "$native_median")"
echo "explorer_over_page_ratio $(ratio "$explorer_median" "$page_median")"
