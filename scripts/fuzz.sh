#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) and runs each for a bounded time
# on its seeds (fuzz/seeds/<target>/, when there) and on what earlier runs found (build-fuzz/corpus/).
# Every fuzz_* program the build makes is run: a new target needs no change here.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] (default 30). Crashes are written to build-fuzz/crashes/;
# a crash input belongs in fuzz/seeds/<target>/ once fixed, so it is tried on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
seconds=${1:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVXPRINT_FUZZ=ON \
  -DVXPRINT_SANITIZE=ON -DVXPRINT_GUI=OFF -DVXPRINT_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
mkdir -p build-fuzz/crashes
status=0
for target in $(find build-fuzz/fuzz -maxdepth 2 -type f -executable -name 'fuzz_*' | sort); do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name (${seconds}s, seeds: ${seeds[*]:-none})"
  # An input that takes 10 s is a stall (a template that stalls layout shows so).
  if ! "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -artifact_prefix=build-fuzz/crashes/"$name"- \
       "$corpus" "${seeds[@]}" 2>build-fuzz/"$name".log; then
    echo "   FAILED: see build-fuzz/$name.log"
    tail -30 build-fuzz/"$name".log
    status=1
  else
    grep -E '^Done|#[0-9]+.*DONE' build-fuzz/"$name".log | tail -1 || true
  fi
done
exit $status
