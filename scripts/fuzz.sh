#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the fuzz preset: clang, AddressSanitizer and UBSan) and runs each
# for a fixed time on its corpus in fuzz/corpus/<harness>/. New inputs go to a scratch folder, so
# the corpus in the repository changes only by hand; a crash leaves its input in build/fuzz/crashes/
# and fails the run.
#   scripts/fuzz.sh [seconds per harness, default 25] [harness...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-25}"
shift || true
# clang 14 and its runtime libraries (libFuzzer, AddressSanitizer, UBSan).
scripts/setup.sh clang-14 libclang-rt-14-dev
# shellcheck disable=SC2086
cmake --preset fuzz ${NOMFARE_CMAKE_ARGS:-} >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(fuzz_json fuzz_level fuzz_stats fuzz_service fuzz_gm_answers)
fi
crashes=build/fuzz/crashes
mkdir -p "$crashes"

# One harness for the given time; its output goes to build/fuzz/<harness>.log.
run_harness() {
  local harness=$1 scratch
  scratch=$(mktemp -d)
  local result=0
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "build/fuzz/fuzz/$harness" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/$harness-" \
    "$scratch" "fuzz/corpus/$harness" 2>"build/fuzz/$harness.log" || result=$?
  rm -rf "$scratch"
  return $result
}

# Each harness is one process on one core, so as many run at once as there are cores; the report
# of each follows in the given order once all have ended.
parallel="${NOMFARE_JOBS:-$(nproc)}"
declare -A pids
running=0
for harness in "${harnesses[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "== $harness: ${seconds} s"
  run_harness "$harness" &
  pids[$harness]=$!
  running=$((running + 1))
done
status=0
for harness in "${harnesses[@]}"; do
  if ! wait "${pids[$harness]}"; then
    echo "$harness found a failure (input in $crashes/):" >&2
    tail -n 60 "build/fuzz/$harness.log" >&2
    status=1
  fi
  echo "-- $harness"
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "build/fuzz/$harness.log" || true
done
exit $status
