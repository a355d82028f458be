# Record file, code page 437, calendar, rhythm values, readings, captions,
# reports, and qvchart's report modes run end to end.
add_executable(test_core
  record_test.cpp cp437_test.cpp calendar_test.cpp rhythm_test.cpp
  reading_test.cpp captions_test.cpp compute_test.cpp)
target_link_libraries(test_core PRIVATE qv_chartcore qv_common nlohmann_json::nlohmann_json
                      GTest::gtest_main)
gtest_discover_tests(test_core)

add_executable(test_core_files files_test.cpp)
target_link_libraries(test_core_files PRIVATE qv_files GTest::gtest_main)
gtest_discover_tests(test_core_files)

add_executable(test_core_e2e e2e_test.cpp)
target_link_libraries(test_core_e2e PRIVATE qv_common nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(test_core_e2e PRIVATE QVCHART_PATH="$<TARGET_FILE:qvchart>")
add_dependencies(test_core_e2e qvchart)
gtest_discover_tests(test_core_e2e)
