# The soak benchmark (bench/bench_soak_minute.cpp) plays through the program's own runner.
function(ringfall_link_bench_soak)
  if(TARGET bench_soak_minute)
    target_link_libraries(bench_soak_minute PRIVATE ringfall_app)
  endif()
endfunction()
cmake_language(DEFER CALL ringfall_link_bench_soak)
