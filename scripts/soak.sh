#!/usr/bin/env bash
# Soak run: the autoplay player plays many levels headless while ringfall_soak checks the rules
# of play over the whole trace and watches the scene's and the process's figures.
#
#   scripts/soak.sh release [LEVELS] [SEED]   optimised build; 10000 levels by default
#   scripts/soak.sh asan [LEVELS] [SEED]      ASan+UBSan build, leaks checked at exit; 500 levels
#
# The report goes to build/PRESET/soak-LEVELS-SEED.txt (the log lines beside it, .log; the
# replay of a run that failed, .rfr, for ringfall --replay), and
# progress lines to the terminal. Exit status 0 when the run passed.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
case "$preset" in
    release) levels=${2:-10000} ;;
    asan) levels=${2:-500} ;;
    *) echo "usage: $0 release|asan [LEVELS] [SEED]" >&2; exit 2 ;;
esac
seed=${3:-1}
jobs=${JOBS:-5}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" --target ringfall_soak >/dev/null
out="build/$preset/soak-$levels-$seed"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"build/$preset/ringfall_soak" --levels "$levels" --seed "$seed" --report "$out.txt" \
    --log "$out.log" || status=$?
echo "report: $out.txt (exit status $status)"
exit "$status"
