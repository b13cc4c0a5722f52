# The browser build's program and page (included by src/app/CMakeLists.txt when EMSCRIPTEN):
# ringfall.js and ringfall.wasm, ringfall.data (content/ packed as /content of the virtual
# file system, the fonts as /fonts) and index.html, copied together into RINGFALL_WEB_SITE,
# the folder served.
set(RINGFALL_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder the page is put together in")
set(web_dir ${CMAKE_SOURCE_DIR}/web)

# The fonts the renderer draws with (DejaVu from Debian's fonts-dejavu-core), cut down by
# Debian's fonttools to the characters the game can draw (web/glyphs.js), as /fonts.
set(font_dir ${CMAKE_BINARY_DIR}/fonts)
set(font_outputs)
file(GLOB_RECURSE glyph_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json)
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
  LINK_DEPENDS "${web_dir}/pre.js;${CMAKE_BINARY_DIR}/content.stamp;${font_outputs}")
target_link_options(ringfall PRIVATE
  # node runs the headless game (node ringfall.js --headless ...), the page everything else.
  "SHELL:-s ENVIRONMENT=web,node"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXIT_RUNTIME=1"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s FETCH=1"
  -lnodefs.js
  "SHELL:--extern-pre-js ${web_dir}/pre.js"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/content@/content"
  "SHELL:--exclude-file *bundles-sample*"
  "SHELL:--preload-file ${font_dir}@/fonts")

set(site_files ${CMAKE_BINARY_DIR}/ringfall.js ${CMAKE_BINARY_DIR}/ringfall.wasm
  ${CMAKE_BINARY_DIR}/ringfall.data ${web_dir}/index.html)
add_custom_command(
  OUTPUT ${RINGFALL_WEB_SITE}/site.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RINGFALL_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${site_files} ${RINGFALL_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E touch ${RINGFALL_WEB_SITE}/site.stamp
  DEPENDS ringfall ${web_dir}/index.html
  COMMENT "Putting the page together in ${RINGFALL_WEB_SITE}")
add_custom_target(rf_site ALL DEPENDS ${RINGFALL_WEB_SITE}/site.stamp)
