#!/usr/bin/env bash
# Runs every benchmark binary built in the given build folder.
set -euo pipefail
build=${1:-build-bench}
shopt -s nullglob
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
