#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test
# in a normal build, an AddressSanitizer + UndefinedBehaviorSanitizer build and a
# ThreadSanitizer build.
# ZEP_PRESETS="default" limits the run to the named presets; ZEP_FUZZ_SECONDS=0
# skips the bounded libFuzzer runs that follow.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh

for preset in ${ZEP_PRESETS:-default asan tsan}; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done

if [[ ${ZEP_FUZZ_SECONDS:-20} != 0 ]]; then
  echo "== bounded fuzzing"
  scripts/fuzz.sh
fi
