# The chart run on real or headless devices, and the qvchart executable with
# its report modes.
add_library(qv_chartrun STATIC run.cpp)
target_link_libraries(qv_chartrun PUBLIC qv_chartcore qv_charttext qv_chartstart qv_chartdraw
                      qv_console qv_sdl qv_graph qv_files qv_platform_base)

add_executable(qvchart main.cpp)
target_link_libraries(qvchart PRIVATE qv_chartrun)
