#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for
# SECONDS seconds on a scratch copy of its seed corpus, the three side by side.
# Any crash, leak, sanitizer report or timeout fails the run; the input that
# caused it goes to fuzz/findings/. Each target's log ends with its statistics.
set -euo pipefail
seconds=${1:-600}
cd "$(dirname "$0")/.."
top=$PWD
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPHAL_FUZZ=ON -DZEPHAL_GUI=OFF >/dev/null
targets=(fuzz_compile fuzz_analysis fuzz_chartfile)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
mkdir -p fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t/corpus" "$scratch/$t/run"
  cp -r "fuzz/corpus/$t/." "$scratch/$t/corpus/"
  (cd "$scratch/$t/run" && exec "$top/$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$top/fuzz/findings/$t-" "$scratch/$t/corpus") >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $t: ${seconds}s without a finding"
    grep -E '^#[0-9]+.*DONE' "$scratch/$t.log" || true
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$scratch/$t.log" || true
  else
    echo "!! $t failed:"
    tail -n 60 "$scratch/$t.log"
    status=1
  fi
done
exit $status
