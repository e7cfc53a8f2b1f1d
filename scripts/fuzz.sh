#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build/fuzz and runs
# each for a bounded time on a scratch copy of its seed corpus.
# ZEP_FUZZ_SECONDS sets the time per target (default 20), ZEP_FUZZ_JOBS how many
# run at once (default half the cores).
#
# Every library of the preset carries coverage counters (checked before the
# runs), so libFuzzer sees the code under test, not only the harness. Each run
# prints its final coverage line. Crash reproducers stay in
# build/fuzz/artifacts/<target>/ and each run's whole report in
# build/fuzz/logs/<target>.log; a failing run prints its report and ends the
# script with a non-zero status.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${ZEP_FUZZ_SECONDS:-20}

cmake --preset fuzz >/dev/null
mapfile -t targets < <(cut -d'|' -f1 build/fuzz/fuzzers.txt | grep .)
cmake --build --preset fuzz --target "${targets[@]}"

# A library built without -fsanitize=fuzzer-no-link has no counter section.
shopt -s nullglob
libraries=(build/fuzz/lib/*.so)
[[ ${#libraries[@]} -gt 0 ]] || { echo "no libraries in build/fuzz/lib"; exit 1; }
for library in "${libraries[@]}"; do
  sections=$(readelf -S -W "$library")
  [[ $sections == *__sancov_cntrs* ]] || { echo "$library has no coverage counters"; exit 1; }
done
echo "coverage counters in ${#libraries[@]} libraries"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/logs

# One target's bounded run; its exit status goes to $scratch/<target>.status.
fuzz_one() {
  local target=$1 corpus=$2 work="$scratch/$1" artifacts="build/fuzz/artifacts/$1" status=0
  mkdir -p "$work" "$artifacts"
  cp -r "$corpus"/. "$work"/
  "build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$work" >"build/fuzz/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$target.status"
}

# Each libFuzzer run is one thread: run several at once, half the cores.
jobs=${ZEP_FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
echo "== fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
while IFS='|' read -r target corpus; do
  [[ -n $target ]] || continue
  fuzz_one "$target" "$corpus" &
  if (( ++running >= jobs )); then
    wait -n || true
    running=$((running - 1))
  fi
done < build/fuzz/fuzzers.txt
wait

failed=0
while IFS='|' read -r target corpus; do
  [[ -n $target ]] || continue
  log="build/fuzz/logs/$target.log"
  status=$(cat "$scratch/$target.status" 2>/dev/null || echo "no status")
  echo "== $target"
  if [[ $status != 0 ]]; then
    cat "$log"
    echo "fuzzer $target failed (status $status); reproducers in build/fuzz/artifacts/$target/, report in $log"
    failed=1
  elif ! grep -E '^#[0-9]+[[:space:]]+DONE ' "$log"; then
    cat "$log"
    echo "fuzzer $target gave no coverage line"
    failed=1
  fi
done < build/fuzz/fuzzers.txt
exit "$failed"
