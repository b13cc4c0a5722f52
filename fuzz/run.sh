#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz, then runs each one for a bounded time over its seeds (fuzz/seeds/<target>)
# and its growing corpus (build/fuzz/corpus/<target>).
#
#   fuzz/run.sh [SECONDS_PER_TARGET]      (default 60)
#
# A crash stops that target, leaves the input as build/fuzz/crash-* and makes the script
# exit 1. The per-target log is build/fuzz/<target>.log; fuzz/<target>.options, where there
# is one, holds extra libFuzzer flags for that target (such as -max_len).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
targets="fuzz_dep_text fuzz_dep_binary fuzz_bundle_file fuzz_rich_text fuzz_remote_settings fuzz_prefs_file"

cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRINGFALL_FUZZ=ON -DRINGFALL_SANITIZE=ON -DRINGFALL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target $targets >"$build/build.log" 2>&1 ||
  { cat "$build/build.log"; exit 1; }

status=0
for t in $targets; do
  mkdir -p "$build/corpus/$t"
  options=$(cat "$root/fuzz/$t.options" 2>/dev/null || true)
  # shellcheck disable=SC2086 # the options are separate words
  if (cd "$build" && "./$t" $options -max_total_time="$seconds" -print_final_stats=1 \
        "corpus/$t" "$root/fuzz/seeds/$t") >"$build/$t.log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "$t: $result, $runs executions in ${seconds} s"
done
exit $status
