# qv_files: the record file, the directory search and the run-time error
# report with the old error numbers.
add_library(qv_files STATIC files.cpp)
target_include_directories(qv_files PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_files PUBLIC qv_common)
