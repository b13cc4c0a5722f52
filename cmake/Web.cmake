# The browser build (emcmake cmake ... with Debian's emscripten; ringfall.sh web drives it).
# The third-party code comes prebuilt from scripts/web-deps.sh in RINGFALL_WEB_DEPS: Bullet
# compiled with em++ and nlohmann-json's headers. Nothing is fetched at build time.
set(RINGFALL_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH
    "Folder scripts/web-deps.sh built the browser build's libraries into")
if(NOT EXISTS "${RINGFALL_WEB_DEPS}/bullet/lib/libbullet.a")
  message(FATAL_ERROR "no Bullet for the browser in ${RINGFALL_WEB_DEPS}: run scripts/web-deps.sh")
endif()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RINGFALL_WEB_DEPS}/include")

add_library(rf_web_bullet STATIC IMPORTED)
set_target_properties(rf_web_bullet PROPERTIES
  IMPORTED_LOCATION "${RINGFALL_WEB_DEPS}/bullet/lib/libbullet.a"
  INTERFACE_INCLUDE_DIRECTORIES "${RINGFALL_WEB_DEPS}/bullet/include")

# stb's font rasteriser and PNG writer (Debian's libstb-dev headers, copied by web-deps.sh),
# compiled for the browser; on the desktop Debian's libstb.so holds them.
add_library(rf_web_stb STATIC ${CMAKE_SOURCE_DIR}/src/drivers/web/StbImplementations.cpp)
target_include_directories(rf_web_stb PUBLIC "${RINGFALL_WEB_DEPS}/include/stb")

# Exceptions as WebAssembly exceptions (the game catches content and run errors), on every
# file compiled and at the link.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# CMake knows no whole-archive link for the Emscripten platform; wasm-ld takes the usual flags.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE
      "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
