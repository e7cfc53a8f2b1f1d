#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build/fuzz and runs
# each for a bounded time on a scratch copy of its seed corpus.
# ZEP_FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${ZEP_FUZZ_SECONDS:-20}

cmake --preset fuzz >/dev/null
mapfile -t targets < <(cut -d'|' -f1 build/fuzz/fuzzers.txt | grep .)
cmake --build --preset fuzz --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
while IFS='|' read -r target corpus; do
  [[ -n $target ]] || continue
  echo "== fuzzing $target for ${seconds}s"
  work="$scratch/$target"
  mkdir -p "$work"
  cp -r "$corpus"/. "$work"/
  "build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/" "$work" 2>&1 | tail -n 3
  [[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "fuzzer $target failed"; exit 1; }
done < build/fuzz/fuzzers.txt
