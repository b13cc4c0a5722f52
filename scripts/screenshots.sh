#!/usr/bin/env bash
# Writes the screenshots in docs/screens/ at 1080 x 1920: the start menu (no input), the rate
# prompt (four stars picked), then play, fire mode, the crash and the finish from a bot's run
# (seed 9). A headless pass finds the moments in its
# trace; the window pass (off screen, Mesa's software renderer) takes the pictures.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/ringfall
out=docs/screens
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$tmp/xdg}
mkdir -p "$XDG_RUNTIME_DIR" "$out" && chmod 700 "$XDG_RUNTIME_DIR"
run=(--autoplay --levels 2 --seed 9)

"$bin" --headless "${run[@]}" --seconds 8 --data-dir "$tmp/d1" --trace "$tmp/trace.jsonl" >/dev/null 2>&1
# The game time of the first event matching a pattern.
first() { grep -m1 "$1" "$tmp/trace.jsonl" | sed 's/.*"t":\([0-9.]*\).*/\1/'; }
# Halfway between a screen's opening at time $1 and the bot's next click, which leaves it.
halfway() {
    awk -v from="$1" -F'"t":' '/"ev":"click"/ { split($2, a, ","); if (a[1] + 0 > from + 0) { print (from + a[1]) / 2; exit } }' \
        "$tmp/trace.jsonl"
}
fire=$(first '"ev":"super","on":true')
crash=$(first '"ev":"crash"')
finish=$(first '"ev":"finish"')
at() { awk "BEGIN { printf \"%.3f\", $1 }"; }
failAt=$(halfway "$crash")
winAt=$(halfway "$finish")
end=$(at "$winAt + 0.1")
"$bin" --seed 3 --seconds 0.6 --data-dir "$tmp/d0" --screen 1080x1920 --screenshot "0.5:$out/menu.png" >/dev/null 2>&1
printf '0.3 click RateUs\n0.6 click Star4\n' >"$tmp/rate.script"
"$bin" --seed 3 --seconds 1 --data-dir "$tmp/d3" --screen 1080x1920 --script "$tmp/rate.script" \
    --screenshot "0.9:$out/rate.png" >/dev/null 2>&1
"$bin" "${run[@]}" --seconds "$end" --data-dir "$tmp/d2" --screen 1080x1920 \
    --screenshot "$(at "$fire - 0.3"):$out/play.png" \
    --screenshot "$(at "$fire + 0.1"):$out/fire.png" \
    --screenshot "$(at "$failAt"):$out/crash.png" \
    --screenshot "$(at "$winAt"):$out/win.png" >/dev/null 2>&1
ls -1 "$out"/*.png
