# The browser build's size: its code is compiled for size (-Oz) but for the code of the
# frame (physics, the scene graph, drawing, the ball, the effects, the bot), which keeps the
# build type's -O3. -Oz there too would cut the download by another tenth but run the frame
# about three times slower in wasm (small math and iterator functions stop being inlined);
# what runs once or seldom (reading the content and the flags, building a level, the screens,
# the saved progress, the remote settings) does not show in the frame.
# Included at the end of src/CMakeLists.txt, when every folder of src/ is known.
set(rf_frame_code core/Math.cpp)
set(rf_frame_folders drivers/bullet drivers/gl)
file(GLOB_RECURSE rf_all_sources RELATIVE ${RF_SRC} CONFIGURE_DEPENDS ${RF_SRC}/*.cpp)
set(rf_size_sources)
foreach(file ${rf_all_sources})
  string(REGEX MATCH "^[^/]+(/[^/]+)?" folder ${file})
  get_filename_component(dir ${file} DIRECTORY)
  if(NOT file IN_LIST rf_frame_code AND NOT dir IN_LIST rf_frame_folders)
    list(APPEND rf_size_sources ${RF_SRC}/${file})
  endif()
endforeach()
file(GLOB rf_source_dirs LIST_DIRECTORIES true ${RF_SRC}/app ${RF_SRC}/drivers/*)
set_source_files_properties(${rf_size_sources} DIRECTORY ${RF_SRC} ${RF_SRC}/app ${RF_SRC}/drivers/web
  PROPERTIES COMPILE_OPTIONS -Oz)
