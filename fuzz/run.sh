#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz (incrementally), then runs each one for a bounded time over its seeds
# (fuzz/seeds/<target>) and its growing corpus (build/fuzz/corpus/<target>).
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]      (default 60 seconds, every target)
#
# Each target gets a -max_len large enough for its inputs to reach the nesting and size
# limits of what it reads (the content targets run under the small limits of FuzzLimits.h),
# and a dictionary of its format's words where one helps. A crash, leak, sanitizer report or
# a run of more than 10 s on one input stops that target, leaves the input as
# build/fuzz/crash-* (or leak-*, timeout-*) and makes the script exit 1.
#
# FUZZ_JOBS sets the build's parallel jobs (default 5). FUZZ_RUNS=N also stops a target after
# N executions. FUZZ_FRESH=1 starts from the seeds alone, with an empty corpus thrown away
# after: a short run whose time is bounded (libFuzzer runs the whole corpus once before it
# counts time). The per-target log is build/fuzz/<target>.log, <target>.short.log with
# FUZZ_FRESH. The long runs of docs/robustness.md:
#
#   FUZZ_RUNS=10000000 fuzz/run.sh 3600        (each target: 10 million executions or 1 hour)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build="$root/build/fuzz"
all="fuzz_content fuzz_levels fuzz_script fuzz_dep_text fuzz_dep_binary fuzz_bundle_file fuzz_rich_text
  fuzz_remote_settings fuzz_prefs_file fuzz_web_prefs fuzz_replay fuzz_ghosts"
targets=${*:-$all}

# The options of one target: -max_len and the dictionary.
options() {
  case "$1" in
    fuzz_content) echo "-max_len=65536 -dict=$root/fuzz/dicts/content.dict" ;;
    fuzz_bundle_file) echo "-max_len=65536" ;;
    fuzz_levels) echo "-max_len=16384 -dict=$root/fuzz/dicts/levels.dict" ;;
    fuzz_script) echo "-max_len=16384 -dict=$root/fuzz/dicts/script.dict" ;;
    fuzz_dep_text | fuzz_dep_binary) echo "-max_len=65536" ;;
    fuzz_remote_settings) echo "-max_len=70000" ;;  # over the 64 KiB body limit
    fuzz_rich_text) echo "-max_len=16384" ;;
    fuzz_prefs_file) echo "-max_len=16384" ;;  # a database of up to 32 pages of 512 bytes
    fuzz_web_prefs) echo "-max_len=16384 -dict=$root/fuzz/dicts/web_prefs.dict" ;;
    fuzz_replay) echo "-max_len=16384 -dict=$root/fuzz/dicts/replay.dict" ;;
    fuzz_ghosts) echo "-max_len=65536 -dict=$root/fuzz/dicts/ghosts.dict" ;;
    *) echo "fuzz/run.sh: unknown target $1" >&2; exit 2 ;;
  esac
}

# Configured every time (quick once done): targets added since the last run must be known
# before they are asked for by name.
mkdir -p "$build"
cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRINGFALL_FUZZ=ON -DRINGFALL_SANITIZE=ON -DRINGFALL_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
# shellcheck disable=SC2086
cmake --build "$build" -j"${FUZZ_JOBS:-5}" --target $targets >"$build/build.log" 2>&1 ||
  { cat "$build/build.log"; exit 1; }

status=0
for t in $targets; do
  opts=$(options "$t")
  if [ "${FUZZ_FRESH:-0}" = 1 ]; then
    corpus=$(mktemp -d "$build/fresh-$t.XXXXXX")
    log="$build/$t.short.log"
  else
    corpus="$build/corpus/$t"
    log="$build/$t.log"
    mkdir -p "$corpus"
  fi
  # shellcheck disable=SC2086
  if (cd "$build" && ASAN_OPTIONS=detect_leaks=1 "./$t" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 $opts "$corpus" "$root/fuzz/seeds/$t") >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  if [ "${FUZZ_FRESH:-0}" = 1 ]; then rm -rf "$corpus"; fi
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  took=$(grep -ao 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o '[0-9]* second' || echo "${seconds} second")
  echo "$t: $result, $runs executions in ${took}s"
  if [ "$result" != ok ]; then tail -n 40 "$log"; fi
done
exit $status
