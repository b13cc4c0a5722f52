#!/usr/bin/env bash
# Runs every benchmark program of a build and keeps Google Benchmark's JSON output:
#   bench/run.sh OUT_DIR [BUILD_DIR] [extra benchmark flags]
# OUT_DIR gets one <program>.json each (medians of 5 repetitions). Compare two such folders
# with bench/compare.py.
set -euo pipefail
out=${1:?usage: bench/run.sh OUT_DIR [BUILD_DIR] [flags]}
build=${2:-$(dirname "$0")/../build/release}
shift $(( $# >= 2 ? 2 : 1 ))
mkdir -p "$out"
for b in "$build"/bench_*; do
    [[ -x "$b" ]] || continue
    name=$(basename "$b")
    "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >/dev/null
    echo "$name: $out/$name.json"
done
