# Asset bundles: zip archives for the installed package (libzip) and SHA-1 bundle names
# (OpenSSL's libcrypto). The libFuzzer targets in fuzz/ build only with RINGFALL_FUZZ=ON and
# clang; fuzz/run.sh configures such a build and runs each target for a bounded time.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(OpenSSL REQUIRED)
target_link_libraries(ringfall_lib PUBLIC PkgConfig::LIBZIP OpenSSL::Crypto)

if(RINGFALL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RINGFALL_FUZZ needs clang (see fuzz/run.sh)")
  endif()
  target_compile_options(ringfall_lib PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB RINGFALL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(src ${RINGFALL_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ringfall_lib)
  endforeach()
endif()

# The bundle tests run the ringfall-bundle program end to end; both targets are made after
# this file, so the link is added once the whole tree is read.
function(ringfall_bundle_test_deps)
  if(TARGET test_bundles AND TARGET ringfall-bundle)
    add_dependencies(test_bundles ringfall-bundle)
  endif()
endfunction()
cmake_language(DEFER CALL ringfall_bundle_test_deps)
