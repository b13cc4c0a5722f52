#!/usr/bin/env bash
# Set-up and entry point: installs the missing Debian packages, configures, builds, then
#   ./ringfall.sh play [ringfall flags]   opens the game in a window
#   ./ringfall.sh test                    checks the formatting, runs every test, optimised and
#                                         under ASan+UBSan, then each fuzz target for a few seconds
#   ./ringfall.sh bench                   runs the benchmarks
#   ./ringfall.sh package                 builds the Debian package into build/package and
#                                         validates it (desktop entry, metainfo, lintian)
#   ./ringfall.sh web [--port N]          builds the browser version and serves it on 127.0.0.1
#   ./ringfall.sh web-bench [args]        its size, first frame and frame times in chromium
#   ./ringfall.sh report [args]           the difficulty report (--levels A-B --seeds N):
#                                         build/report/index.html and a CSV of every attempt
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=${RINGFALL_JOBS:-$(nproc 2>/dev/null || echo 2)}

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

# The browser build: Bullet for emscripten once (build/web-deps), the desktop program (it draws
# the icons), then the program and the site into build/web (build/web-build holds the
# emscripten build tree and the program node runs).
build_web() {
    scripts/web-deps.sh "$root/build/web-deps"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target ringfall
    if [[ ! -f build/web-build/CMakeCache.txt ]]; then
        NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release \
            -DRINGFALL_WEB_DEPS="$root/build/web-deps" >/dev/null
    fi
    cmake --build build/web-build -j "$jobs"
}

# The Debian package from the optimised build (packaging/), into build/package, checked by
# Debian's validators and lintian (which fails on errors and lists its warnings).
build_package() {
    build release
    cpack --config build/release/CPackConfig.cmake -B "$root/build/package" >/dev/null
    local deb
    deb=$(ls -t "$root"/build/package/ringfall_*.deb | head -1)
    local tmp
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' RETURN
    dpkg-deb -x "$deb" "$tmp"
    desktop-file-validate "$tmp"/usr/share/applications/*.desktop
    appstreamcli validate --no-net "$tmp"/usr/share/metainfo/*.metainfo.xml
    lintian "$deb"
    echo "package: ${deb#"$root"/} (install it with: sudo apt install ./${deb#"$root"/})"
}

# playwright-core from the lock file, installed into build/web-test once.
web_node_modules() {
    # Debian's nodejs comes without npm (a package of its own); NodeSource's carries it and
    # conflicts with Debian's npm, so npm is installed only when it is missing.
    if ! command -v npm >/dev/null; then
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo=sudo
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm
    fi
    local dir=build/web-test
    mkdir -p "$dir"
    if ! cmp -s web/test/package-lock.json "$dir/package-lock.json" || [[ ! -d "$dir/node_modules" ]]; then
        cp web/test/package.json web/test/package-lock.json "$dir/"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

# The browser tests: web/test/*.test.js under node's test runner.
test_web() {
    web_node_modules
    NODE_PATH="$root/build/web-test/node_modules" node --test web/test/*.test.js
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
        # Every C++ file as the project's .clang-format has it, before anything builds.
        scripts/check-format.sh
        build release
        ctest --preset release -j "$jobs"
        build_web
        test_web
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
    package)
        install_packages
        build_package
        ;;
    web)
        install_packages
        build_web
        exec node web/serve.js build/web "$@"
        ;;
    web-bench)
        install_packages
        build_web
        web_node_modules
        NODE_PATH="$root/build/web-test/node_modules" exec node web/bench.js "$@"
        ;;
    report)
        install_packages
        build release
        # Debian's python3 with its python3-matplotlib (not one first on PATH).
        exec /usr/bin/python3 "$root/tools/report/report.py" --jobs "$jobs" "$@"
        ;;
    *)
        echo "usage: $0 play|test|bench|package|web|web-bench|report [args]" >&2
        exit 2
        ;;
esac
