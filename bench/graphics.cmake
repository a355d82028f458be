# Graphics device speed: clearing, lines, bars, flood fill, text.
add_executable(bench_graph ${CMAKE_CURRENT_LIST_DIR}/graph_bench.cpp)
target_link_libraries(bench_graph PRIVATE qv_graph benchmark::benchmark benchmark::benchmark_main)
