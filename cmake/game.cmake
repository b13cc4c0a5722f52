# The game tests (test_game) play whole levels through the runner and its autoplay player.
function(ringfall_link_test_game)
  if(TARGET test_game)
    target_link_libraries(test_game PRIVATE ringfall_app)
  endif()
endfunction()
cmake_language(DEFER CALL ringfall_link_test_game)
