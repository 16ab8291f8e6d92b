#!/usr/bin/env bash
# Builds every fuzz target in the sanitizer tree (build-asan: clang, ASan, UBSan, libFuzzer —
# the same compile that `make asan-test` runs the suite on) and runs each for the given number
# of seconds (default 30) on its corpus in fuzz/corpus/<target>/. Fails on the first crash,
# leak or broken invariant; the crashing input is kept in build-asan/fuzz/crashes/.
#   fuzz/run.sh [seconds] [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
tree="${VERMELO_FUZZ_BUILD_DIR:-$root/build-asan}"
build="$tree/fuzz"
jobs="$(nproc 2>/dev/null || echo 2)"

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (apt-get install clang libclang-rt-14-dev)"; exit 1; }
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$tree/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset asan "${generator[@]}" -B "$tree" >/dev/null)
fi
cmake --build "$tree" -j "$jobs" --target fuzzers

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzzers.txt"
fi

mkdir -p "$build/crashes"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for target in "${targets[@]}"; do
  corpus="$root/fuzz/corpus/$target"
  # New inputs the fuzzer finds go to a scratch copy, so a run never edits the seed corpus.
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds}s on $corpus"
  if ! "$build/$target" "$work" "$corpus" -max_total_time="$seconds" -max_len=65536 \
      -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$target-" 2>"$build/$target.log"; then
    tail -n 60 "$build/$target.log"
    echo "== $target FAILED (log: $build/$target.log)"
    status=1
    break
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done " "$build/$target.log" || true
done
exit "$status"
