# Whole chart runs on headless devices.
add_executable(test_run run_test.cpp)
target_link_libraries(test_run PRIVATE qv_chartrun GTest::gtest_main)
gtest_discover_tests(test_run)
