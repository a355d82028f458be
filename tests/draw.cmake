# Drawing tests: the intro, the chart screen, the fanfare and the pulse.
add_executable(test_draw
  ${CMAKE_CURRENT_LIST_DIR}/test_draw_intro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_draw_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_draw_fanfare.cpp)
target_link_libraries(test_draw PRIVATE qv_chartdraw GTest::gtest_main)
gtest_discover_tests(test_draw DISCOVERY_TIMEOUT 60)
