#!/usr/bin/env bash
# Writes the screenshots in docs/screens/ at 1080 x 1920: the start menu (no input), the rate
# prompt (four stars picked), play, fire mode, the crash and the finish; and three strips of
# moments: the death beat, the win celebration and fire mode on three palettes. Headless passes
# find the moments in their traces; the window passes (off screen, Mesa's software renderer)
# take the pictures; ImageMagick's montage lays the strips out.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/ringfall
out=docs/screens
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$tmp/xdg}
mkdir -p "$XDG_RUNTIME_DIR" "$out" && chmod 700 "$XDG_RUNTIME_DIR"

# first TRACE PATTERN: the game time of the first event matching PATTERN.
first() { grep -m1 "$2" "$1" | sed 's/.*"t":\([0-9.]*\).*/\1/'; }
at() { awk "BEGIN { printf \"%.3f\", $1 }"; }
# headless NAME ARGS...: a headless run, its trace in $tmp/NAME.jsonl.
headless() {
    local name=$1
    shift
    "$bin" --headless "$@" --data-dir "$tmp/$name.data" --trace "$tmp/$name.jsonl" >/dev/null 2>&1 || true
}
# shots NAME SECONDS ARGS -- TIME:FILE...: a window run of the same player taking pictures.
shots() {
    local name=$1 seconds=$2
    shift 2
    local args=()
    while [[ $1 != -- ]]; do
        args+=("$1")
        shift
    done
    shift
    local pics=()
    for p in "$@"; do pics+=(--screenshot "$p"); done
    "$bin" "${args[@]}" --seconds "$seconds" --data-dir "$tmp/$name.shots" --screen 1080x1920 \
        "${pics[@]}" >/dev/null 2>&1
}
# strip FILE LABEL:PNG...: the pictures side by side, a caption under each.
strip() {
    local file=$1
    shift
    local parts=()
    for p in "$@"; do parts+=(-label "${p%%:*}" "${p#*:}"); done
    montage -font DejaVu-Sans -pointsize 22 "${parts[@]}" -tile "$#x1" -geometry 300x533+6+6 \
        -background white -depth 8 "png24:$file"
}

"$bin" --seed 3 --seconds 0.6 --data-dir "$tmp/menu" --screen 1080x1920 \
    --screenshot "0.5:$out/menu.png" >/dev/null 2>&1
printf '0.3 click RateUs\n0.6 click Star4\n' >"$tmp/rate.script"
"$bin" --seed 3 --seconds 1 --data-dir "$tmp/rate" --screen 1080x1920 --script "$tmp/rate.script" \
    --screenshot "0.9:$out/rate.png" >/dev/null 2>&1

# The human-like player at level 26: fire, a crash and a continue, then the finish.
human=(--autoplay --player human --start-level 26 --levels 2 --seed 11)
headless human "${human[@]}" --seconds 17
fire=$(first "$tmp/human.jsonl" '"ev":"super","on":true')
crash=$(first "$tmp/human.jsonl" '"ev":"crash"')
d=$tmp/death
mkdir -p "$d"
shots human "$(at "$crash + 1")" "${human[@]}" -- \
    "$(at "$fire - 0.3"):$out/play.png" "$(at "$fire + 0.1"):$out/fire.png" \
    "$(at "$crash + 0.8"):$out/crash.png" \
    "$(at "$crash - 0.03"):$d/0.png" "$(at "$crash + 0.02"):$d/1.png" \
    "$(at "$crash + 0.1"):$d/2.png" "$(at "$crash + 0.25"):$d/3.png" \
    "$(at "$crash + 0.4"):$d/4.png" "$(at "$crash + 0.7"):$d/5.png"
strip "$out/death-beat.png" "before:$d/0.png" "+0.02 s flash:$d/1.png" \
    "+0.10 s shake, chips:$d/2.png" "+0.25 s:$d/3.png" "+0.40 s:$d/4.png" "+0.70 s:$d/5.png"

# A win replayed from the bot's presses (the replay, unlike the bot, leaves the card up):
# the burst, the beat, the card, the count and a new best.
headless bot --autoplay --start-level 3 --levels 1 --seed 4 --seconds 30
finish=$(first "$tmp/bot.jsonl" '"ev":"finish"')
grep '"ev":"touch"' "$tmp/bot.jsonl" |
    sed 's/.*"t":\([0-9.]*\).*"pressed":\(true\|false\).*/\1 \2/' |
    awk '{ printf "%.4f %s\n", $1 - 0.004, $2 == "true" ? "press" : "release" }' >"$tmp/win.script"
w=$tmp/win
mkdir -p "$w"
shots win "$(at "$finish + 2.1")" --start-level 3 --seed 4 --script "$tmp/win.script" -- \
    "$(at "$finish + 2"):$out/win.png" \
    "$(at "$finish - 0.05"):$w/0.png" "$(at "$finish + 0.15"):$w/1.png" \
    "$(at "$finish + 0.45"):$w/2.png" "$(at "$finish + 0.75"):$w/3.png" \
    "$(at "$finish + 1.1"):$w/4.png" "$(at "$finish + 2"):$w/5.png"
strip "$out/win-celebration.png" "landing:$w/0.png" "+0.15 s confetti:$w/1.png" \
    "+0.45 s:$w/2.png" "+0.75 s card:$w/3.png" "+1.1 s counting:$w/4.png" "+2.0 s new best:$w/5.png"

# Fire mode on three palettes, each just before and in it: an orange ball (level 11), a cyan
# one (19) and a mint one (26).
f=$tmp/fire
mkdir -p "$f"
parts=()
for run in "11 21 bot" "19 7 bot" "26 11 human"; do
    read -r level seed player <<<"$run"
    p=(--autoplay --player "$player" --start-level "$level" --levels 1 --seed "$seed")
    headless "fire$level" "${p[@]}" --seconds 20
    on=$(first "$tmp/fire$level.jsonl" '"ev":"super","on":true')
    off=$(first "$tmp/fire$level.jsonl" '"ev":"super","on":false')
    burning=$(awk "BEGIN { t = $on + 0.3; if (t > $off - 0.05) t = ($on + $off) / 2; printf \"%.3f\", t }")
    shots "fire$level" "$(at "$burning + 0.1")" "${p[@]}" -- \
        "$(at "$on - 0.3"):$f/$level-a.png" "$burning:$f/$level-b.png"
    parts+=("level $level:$f/$level-a.png" "level $level, fire:$f/$level-b.png")
done
strip "$out/fire-palettes.png" "${parts[@]}"
ls -1 "$out"/*.png
