#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for
# SECONDS seconds on a scratch copy of its seed corpus. Any crash, leak,
# sanitizer report or timeout stops with a failure; findings go to fuzz/findings/.
set -euo pipefail
seconds=${1:-600}
cd "$(dirname "$0")/.."
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPHAL_FUZZ=ON -DZEPHAL_GUI=OFF >/dev/null
targets=(fuzz_compile fuzz_analysis fuzz_chartfile)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
mkdir -p fuzz/findings
status=0
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/" 2>/dev/null || true
  echo "== $t for ${seconds}s"
  log=$(mktemp)
  top=$PWD
  if (cd "$(mktemp -d)" && "$top/$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$top/fuzz/findings/$t-" "$work") >"$log" 2>&1; then
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || tail -n 5 "$log"
  else
    echo "!! $t failed:"; tail -n 60 "$log"
    status=1
  fi
  rm -f "$log"
  rm -rf "$work"
done
exit $status
