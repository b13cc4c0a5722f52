#!/usr/bin/env bash
# Set-up and entry point: installs the missing Debian packages, configures, builds, then
#   ./ringfall.sh play [ringfall flags]   opens the game in a window
#   ./ringfall.sh test                    runs every test, optimised and under ASan+UBSan, then
#                                         each fuzz target for a few seconds
#   ./ringfall.sh bench                   runs the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

install_packages() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < scripts/packages.txt
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

build() {  # build PRESET
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

cmd=${1:-play}
shift || true
case "$cmd" in
    play)
        install_packages
        build release
        exec "$root/build/release/ringfall" "$@"
        ;;
    test)
        install_packages
        # The drawing tests render off screen with Mesa's software renderer; SDL wants a
        # runtime folder of the user's.
        export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/ringfall-xdg-$(id -u)}
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
        build release
        ctest --preset release -j "$jobs"
        if [[ "${RINGFALL_NO_ASAN:-0}" != 1 ]]; then
            build asan
            ctest --preset asan -j "$jobs"
        fi
        # A short run of every libFuzzer target (clang build in build/fuzz, incremental);
        # the long runs are documented in docs/robustness.md.
        if [[ "${RINGFALL_NO_FUZZ:-0}" != 1 ]]; then
            FUZZ_JOBS=$jobs FUZZ_FRESH=1 fuzz/run.sh "${RINGFALL_FUZZ_SECONDS:-6}"
        fi
        ;;
    bench)
        install_packages
        build release
        for b in "$root"/build/release/bench_*; do [[ -x "$b" ]] && "$b" "$@"; done
        ;;
    *)
        echo "usage: $0 play|test|bench [args]" >&2
        exit 2
        ;;
esac
