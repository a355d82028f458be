# Graphics device, fonts, pictures, start-up.
add_executable(test_graph ${CMAKE_CURRENT_LIST_DIR}/test_graph.cpp)
target_link_libraries(test_graph PRIVATE qv_graph GTest::gtest_main)
gtest_discover_tests(test_graph)

add_executable(test_graph_text ${CMAKE_CURRENT_LIST_DIR}/test_graph_text.cpp)
target_link_libraries(test_graph_text PRIVATE qv_graph GTest::gtest_main)
gtest_discover_tests(test_graph_text)

add_executable(test_graph_startup ${CMAKE_CURRENT_LIST_DIR}/test_graph_startup.cpp)
target_link_libraries(test_graph_startup PRIVATE qv_chartstart GTest::gtest_main)
gtest_discover_tests(test_graph_startup)

add_executable(test_graph_gallery ${CMAKE_CURRENT_LIST_DIR}/test_graph_gallery.cpp)
target_link_libraries(test_graph_gallery PRIVATE qv_graph GTest::gtest_main)
target_compile_definitions(test_graph_gallery PRIVATE QV_GALLERY_DIR="${CMAKE_CURRENT_LIST_DIR}/gallery")
gtest_discover_tests(test_graph_gallery)

add_executable(test_graph_window ${CMAKE_CURRENT_LIST_DIR}/test_graph_window.cpp)
target_link_libraries(test_graph_window PRIVATE qv_sdl qv_chartstart GTest::gtest_main)
gtest_discover_tests(test_graph_window
  PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_sdl.supp")

# To look at the window by eye (needs a screen; not run by the tests).
add_executable(graph_window_demo EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/graph_window_demo.cpp)
target_link_libraries(graph_window_demo PRIVATE qv_sdl)

add_executable(test_sharp_scale ${CMAKE_CURRENT_LIST_DIR}/sharp_scale_test.cpp)
target_link_libraries(test_sharp_scale PRIVATE qv_sdl GTest::gtest_main)
gtest_discover_tests(test_sharp_scale)
