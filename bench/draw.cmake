# Drawing benchmarks: an intro frame, the chart screen, the pulse's CPU use.
add_executable(draw_bench ${CMAKE_CURRENT_LIST_DIR}/draw_bench.cpp)
target_link_libraries(draw_bench PRIVATE qv_chartdraw qv_chartcore qv_console benchmark::benchmark)
