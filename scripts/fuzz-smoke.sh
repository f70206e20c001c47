#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs each over its
# seed corpus (so that an input that once crashed stays a test) and then on new
# inputs for a fixed time, so that the run takes as long on a slow machine as
# on a fast one. Usage: fuzz-smoke.sh [SECONDS] (default 15 per target).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-15}"
dir="$root/build-fuzz"
corpus="$root/tests/fuzz/corpus"

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  -DORVANE_FUZZ=ON -DORVANE_SANITIZE=ON -DORVANE_BENCH=OFF -DORVANE_GUI=OFF >/dev/null
targets=()
for src in "$root"/tests/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build "$dir" --parallel "${ORVANE_JOBS:-4}" --target "${targets[@]}"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for t in "${targets[@]}"; do
  seeds="$corpus/${t#fuzz_}"
  [ -d "$seeds" ] || { echo "no seed corpus $seeds for $t"; exit 1; }
  mkdir -p "$work/$t"
  maxlen=4096
  # The RUN target's seeds include full-size cases (1000 experts), read whole.
  [ "$t" = fuzz_run ] && maxlen=300000
  echo "== $t: ${seconds} s over $seeds"
  # New inputs go to a scratch folder, so the committed corpus stays as it is.
  if "$dir/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -max_len="$maxlen" -seed=1 \
      -dict="$root/tests/fuzz/case_files.dict" -artifact_prefix="$work/$t/" \
      "$work/$t" "$seeds" >"$work/$t.log" 2>&1; then
    passed=$((passed + 1))
    tail -n 1 "$work/$t.log"
  else
    failed=$((failed + 1))
    tail -n 60 "$work/$t.log"
    for a in "$work/$t"/crash-* "$work/$t"/leak-* "$work/$t"/timeout-* "$work/$t"/oom-*; do
      [ -e "$a" ] && echo "artifact $(basename "$a"): $(base64 -w0 "$a" | head -c 2000)"
    done
  fi
done
echo "fuzz smoke finished: $passed targets clean, $failed with findings"
echo "fuzzing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
