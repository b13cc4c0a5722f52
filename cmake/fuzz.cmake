# The libFuzzer targets in fuzz/, one per reader of outside data: built only with
# RINGFALL_FUZZ=ON and clang. fuzz/run.sh configures such a build in build/fuzz and runs each
# target for a bounded time.
if(RINGFALL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RINGFALL_FUZZ needs clang (see fuzz/run.sh)")
  endif()
  target_compile_options(ringfall_lib PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(ringfall_app PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB RINGFALL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(src ${RINGFALL_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE ringfall_app ringfall_lib)
  endforeach()
endif()
