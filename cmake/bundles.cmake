# Asset bundles: zip archives for the installed package (libzip) and SHA-1 bundle names
# (OpenSSL's libcrypto).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(OpenSSL REQUIRED)
target_link_libraries(ringfall_lib PUBLIC PkgConfig::LIBZIP OpenSSL::Crypto)

# The bundle tests run the ringfall-bundle program end to end; both targets are made after
# this file, so the link is added once the whole tree is read.
function(ringfall_bundle_test_deps)
  if(TARGET test_bundles AND TARGET ringfall-bundle)
    add_dependencies(test_bundles ringfall-bundle)
  endif()
endfunction()
cmake_language(DEFER CALL ringfall_bundle_test_deps)
