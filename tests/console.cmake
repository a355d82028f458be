# Console, terminal, speaker, clock, the chart's text screens and qvsetup.
add_executable(test_console
  ${CMAKE_CURRENT_LIST_DIR}/console_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_platform_test.cpp)
target_link_libraries(test_console PRIVATE qv_console qv_charttext GTest::gtest_main)
gtest_discover_tests(test_console)

add_executable(test_setup ${CMAKE_CURRENT_LIST_DIR}/setup_test.cpp)
target_link_libraries(test_setup PRIVATE qv_setup GTest::gtest_main)
gtest_discover_tests(test_setup)

# Runs the real program in a pseudo-terminal; no display or sound needed.
add_executable(test_setup_pty ${CMAKE_CURRENT_LIST_DIR}/setup_pty_test.cpp)
target_compile_definitions(test_setup_pty PRIVATE QVSETUP_PATH="$<TARGET_FILE:qvsetup>")
target_link_libraries(test_setup_pty PRIVATE GTest::gtest_main util)
add_dependencies(test_setup_pty qvsetup)
gtest_discover_tests(test_setup_pty PROPERTIES TIMEOUT 120)
