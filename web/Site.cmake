# The browser build's program and page (included by src/app/CMakeLists.txt when EMSCRIPTEN):
# ringfall.js and ringfall.wasm, ringfall.data (content/ packed as /content of the virtual
# file system, the fonts as /fonts), the icons drawn by the desktop program, and the site
# web/site.js puts together from them in RINGFALL_WEB_SITE, the folder served: the page, the
# manifest, the service worker and the files under content-hashed names, each with its .br
# and .gz.
set(RINGFALL_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder the page is put together in")
set(web_dir ${CMAKE_SOURCE_DIR}/web)

# The fonts the renderer draws with (DejaVu from Debian's fonts-dejavu-core), cut down by
# Debian's fonttools to the characters the game can draw (web/glyphs.js), as /fonts.
set(font_dir ${CMAKE_BINARY_DIR}/fonts)
set(font_outputs)
file(GLOB_RECURSE glyph_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json ${CMAKE_SOURCE_DIR}/content/*.txt)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/glyphs.txt
  COMMAND node ${web_dir}/glyphs.js ${CMAKE_SOURCE_DIR}/content ${CMAKE_BINARY_DIR}/glyphs.txt
  DEPENDS ${web_dir}/glyphs.js ${glyph_sources}
  COMMENT "Listing the characters the game draws")
foreach(face DejaVuSans-Bold DejaVuSans)
  add_custom_command(
    OUTPUT ${font_dir}/${face}.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${font_dir}
    COMMAND pyftsubset /usr/share/fonts/truetype/dejavu/${face}.ttf --text-file=${CMAKE_BINARY_DIR}/glyphs.txt
            --no-hinting --layout-features=kern --drop-tables+=FFTM --output-file=${font_dir}/${face}.ttf
    DEPENDS ${CMAKE_BINARY_DIR}/glyphs.txt /usr/share/fonts/truetype/dejavu/${face}.ttf
    COMMENT "Cutting ${face} down to the game's characters")
  list(APPEND font_outputs ${font_dir}/${face}.ttf)
endforeach()
add_custom_target(rf_web_fonts DEPENDS ${font_outputs})
add_dependencies(ringfall rf_web_fonts)

# emcc's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs.
set_target_properties(ringfall PROPERTIES SUFFIX ".js"
  RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs"
  LINK_DEPENDS "${web_dir}/pre.js;${web_dir}/tablock.js;${CMAKE_BINARY_DIR}/content.stamp;${font_outputs}")
target_link_options(ringfall PRIVATE
  # node runs the headless game (node ringfall.js --headless ...), the page everything else.
  "SHELL:-s ENVIRONMENT=web,node"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXIT_RUNTIME=1"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s FETCH=1"
  # Neither fetch's IndexedDB store nor deferred fullscreen requests are used: 1 KB less script.
  "SHELL:-s FETCH_SUPPORT_INDEXEDDB=0"
  "SHELL:-s HTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0"
  -lnodefs.js
  "SHELL:--extern-pre-js ${web_dir}/pre.js"
  "SHELL:--extern-pre-js ${web_dir}/tablock.js"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/content@/content"
  "SHELL:--exclude-file *bundles-sample*"
  "SHELL:--preload-file ${font_dir}@/fonts")

# The icons and the page's colours from the game's own drawing (web/icons.sh): the desktop
# program draws them, so it is built first (./ringfall.sh does that).
set(RINGFALL_DESKTOP_PROGRAM "${CMAKE_SOURCE_DIR}/build/release/ringfall" CACHE FILEPATH
    "The desktop program, which draws the picture the icons are cut from")
if(NOT EXISTS "${RINGFALL_DESKTOP_PROGRAM}")
  message(FATAL_ERROR "no desktop program at ${RINGFALL_DESKTOP_PROGRAM} to draw the icons: "
                      "build it first (cmake --build --preset release --target ringfall)")
endif()
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files ${icon_dir}/icon-512.png ${icon_dir}/icon-192.png ${icon_dir}/favicon-32.png ${icon_dir}/colours.json)
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${web_dir}/icons.sh ${RINGFALL_DESKTOP_PROGRAM} ${icon_dir}
  DEPENDS ${web_dir}/icons.sh ${RINGFALL_DESKTOP_PROGRAM} ${glyph_sources}
  COMMENT "Drawing the icons with ${RINGFALL_DESKTOP_PROGRAM}")

set(site_templates ${web_dir}/site.js ${web_dir}/index.html ${web_dir}/sw.js ${web_dir}/manifest.webmanifest)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/site.stamp
  COMMAND node ${web_dir}/site.js --program ${CMAKE_BINARY_DIR} --icons ${icon_dir} --out ${RINGFALL_WEB_SITE} --budget-kb 450
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site.stamp
  DEPENDS ringfall ${icon_files} ${site_templates}
  COMMENT "Putting the site together in ${RINGFALL_WEB_SITE}")
add_custom_target(rf_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site.stamp)
