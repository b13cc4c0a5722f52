#!/usr/bin/env bash
# The page's icons and colours from the game's own drawing (web/Site.cmake runs it):
#   web/icons.sh PROGRAM OUT_DIR
# The desktop program draws the first level's opening bounce at 1080 x 1920 off screen (SDL's
# offscreen driver, Mesa's software renderer) and ImageMagick cuts it:
#   icon-512.png, icon-192.png  the ball over the pole and the top rings, with the sky around
#                               them, so that the circle a launcher's mask keeps (the middle
#                               80 %) holds all of it: each serves as a plain and a maskable icon
#   favicon-32.png              a closer cut, the ball and the pole, for a tab
#   colours.json                the sky at the top of the screen (theme) and behind the ball
#                               (background of the launch screen), as #rrggbb
set -euo pipefail
prog=$1
out=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=$tmp/xdg
mkdir -p "$out" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A tap at 0.2 s starts the level; at 0.6 s the ball is at the top of its first bounce, above
# the HUD's score and below nothing else.
printf '0.2 press\n0.25 release\n' >"$tmp/tap.script"
if ! "$prog" --seed 3 --seconds 0.7 --data-dir "$tmp/data" --screen 1080x1920 --script "$tmp/tap.script" \
    --screenshot "0.6:$tmp/shot.png" >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    echo "icons.sh: $prog could not draw the icon's picture" >&2
    exit 1
fi

# 256 colours without dithering (a quarter of the size of full colour, no visible banding at
# these sizes) and no time stamps, so the same drawing gives the same bytes and file names.
png=(-strip -define png:exclude-chunks=date,time +dither -colors 256)
wide=(-crop 900x900+90+430 +repage)
convert "$tmp/shot.png" "${wide[@]}" -resize 512x512 "${png[@]}" "PNG8:$out/icon-512.png"
convert "$tmp/shot.png" "${wide[@]}" -resize 192x192 "${png[@]}" "PNG8:$out/icon-192.png"
convert "$tmp/shot.png" -crop 500x500+290+560 +repage -resize 32x32 "${png[@]}" "PNG8:$out/favicon-32.png"

colour() { convert "$tmp/shot.png" -format "%[hex:p{$1}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }
printf '{"theme": "#%s", "background": "#%s"}\n' "$(colour 540,4)" "$(colour 540,440)" >"$out/colours.json"
