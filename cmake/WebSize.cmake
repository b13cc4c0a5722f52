# The browser build's size: every file of the game is compiled for size (-Oz) but the math,
# the physics driver, the renderer and the sound driver (and the headless drivers node runs),
# which keep the build type's -O3. Their small functions (vector math, Bullet's calls, the GL
# state) are the frame's inner loops: at -Oz they stop being inlined and the game's own time
# per frame triples. The rest costs about half as much again at -Oz (13 to 20 microseconds a
# frame under node) for a tenth less wasm; docs/web.md, "Size", has the figures. Included at
# the end of src/CMakeLists.txt, when every folder of src/ is known.
set(rf_speed_files core/Math.cpp)
set(rf_speed_folders drivers/bullet drivers/gl drivers/openal drivers/headless)
file(GLOB_RECURSE rf_all_sources RELATIVE ${RF_SRC} CONFIGURE_DEPENDS ${RF_SRC}/*.cpp)
set(rf_size_sources)
foreach(file ${rf_all_sources})
  get_filename_component(dir ${file} DIRECTORY)
  if(NOT file IN_LIST rf_speed_files AND NOT dir IN_LIST rf_speed_folders)
    list(APPEND rf_size_sources ${RF_SRC}/${file})
  endif()
endforeach()
# Source properties live in the folder whose CMakeLists.txt made the target.
file(GLOB rf_target_dirs LIST_DIRECTORIES true ${RF_SRC}/app ${RF_SRC}/drivers/*)
list(FILTER rf_target_dirs INCLUDE REGEX "/(app|drivers/[^/.]+)$")
set_source_files_properties(${rf_size_sources} DIRECTORY ${RF_SRC} ${rf_target_dirs}
  PROPERTIES COMPILE_OPTIONS -Oz)
