#!/usr/bin/env bash
# Draws the reference pictures LookTest compares the renderer's drawing with:
#   tests/drivers/gl/look/make.sh [BUILD_DIR]
# Run it with a build whose look is the one to keep (after a deliberate change of the look),
# and look at the pictures before committing them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../../build/release}
while read -r quality time; do
    data=$(mktemp -d)
    SDL_VIDEODRIVER=offscreen "$build/ringfall" --data-dir "$data" --autoplay --start-level 26 \
        --seed 11 --quality "$quality" --screen 270x480 --seconds "$time.1" \
        --screenshot "$time:$here/q$quality.png" >/dev/null
    rm -rf "$data"
done <<'MOMENTS'
0 2
1 4
2 6
MOMENTS
