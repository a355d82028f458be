# qv_chartdraw: the intro, the chart screen, the fanfare and the pulse.
add_library(qv_chartdraw STATIC
  ${CMAKE_CURRENT_LIST_DIR}/intro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fanfare.cpp)
target_include_directories(qv_chartdraw PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_chartdraw PUBLIC qv_graph qv_platform_base)
