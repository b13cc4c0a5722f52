#!/usr/bin/env bash
# Builds the third-party code the browser build needs, once, into DIR (default build/web-deps):
#   DIR/bullet/lib/libbullet.a, DIR/bullet/include/   Bullet from Debian's source package,
#                                                     compiled with em++ as three unity files
#   DIR/include/nlohmann/                             nlohmann-json's headers (header-only)
#   DIR/include/stb/                                  stb's headers (the implementations are
#                                                     compiled by the build)
# Bullet's source comes through apt-get source with a private sources list (Debian's own
# mirror, deb-src only) and private state folders, so the machine's apt set-up is left as it
# is. A stamp names what was built; a second run with the same stamp does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/web-deps}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Header-only libraries, copied afresh every time with their time stamps, so an unchanged
# header rebuilds nothing.
mkdir -p "$dir/include"
rm -rf "$dir/include/nlohmann" "$dir/include/stb"
cp -a /usr/include/nlohmann "$dir/include/nlohmann"
cp -a /usr/include/stb "$dir/include/stb"

# -Os: a quarter less of Bullet's wasm (26 KB of Brotli) for about 3 microseconds more a frame
# (docs/web.md, "Size").
bullet_flags="-Os -std=c++17 -fno-exceptions"
# sed reads the whole version text: head would close the pipe early, and em++ fail writing it.
stamp="bullet 3.24 unity em++ $(em++ --version | sed -n 1p) $bullet_flags"
if [[ -f "$dir/bullet/stamp" && "$(cat "$dir/bullet/stamp")" == "$stamp" ]]; then
    exit 0
fi

apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root")

src_root=$dir/src
if ! ls -d "$src_root"/bullet-3.24* >/dev/null 2>&1; then
    echo "web-deps: fetching Bullet's Debian source package"
    apt-get -qq "${apt_opts[@]}" update
    rm -rf "$src_root" && mkdir -p "$src_root"
    (cd "$src_root" && apt-get -qq "${apt_opts[@]}" source bullet >/dev/null)
fi
bullet_src=$(ls -d "$src_root"/bullet-3.24*/src | head -1)

echo "web-deps: compiling Bullet with em++"
out=$dir/bullet
rm -rf "$out" && mkdir -p "$out/lib" "$out/obj"
pids=()
for unit in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    # shellcheck disable=SC2086
    em++ $bullet_flags -w -I"$bullet_src" -c "$bullet_src/$unit.cpp" -o "$out/obj/$unit.o" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
emar rcs "$out/lib/libbullet.a" "$out"/obj/*.o
# The headers as the game includes them (<btBulletDynamicsCommon.h>, <LinearMath/...>).
mkdir -p "$out/include"
(cd "$bullet_src" && find . -name '*.h' -print0 | tar -cf - --null -T -) | tar -xf - -C "$out/include"

echo "$stamp" > "$out/stamp"
echo "web-deps: done ($dir)"
