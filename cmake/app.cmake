# The ringfall program's code (src/app/ except main.cpp) as an object library, so the
# executable and the runner tests (test_app) link the same objects.
file(GLOB RINGFALL_APP_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(FILTER RINGFALL_APP_LIB_SOURCES EXCLUDE REGEX "/src/app/main\\.cpp$")
add_library(ringfall_app OBJECT ${RINGFALL_APP_LIB_SOURCES})
target_link_libraries(ringfall_app PUBLIC ringfall_lib)

# test_app is made later, by the loop over tests/.
function(ringfall_link_test_app)
  if(TARGET test_app)
    target_link_libraries(test_app PRIVATE ringfall_app)
    add_dependencies(test_app ringfall)  # the program tests run the built binary
  endif()
endfunction()
cmake_language(DEFER CALL ringfall_link_test_app)
