# qv_chartcore: record split, calendar, rhythm values, readings, captions and
# the text and JSON reports. Pure computing, no I/O.
add_library(qv_chartcore STATIC
  calendar.cpp rhythm.cpp reading.cpp captions.cpp compute.cpp report.cpp)
target_include_directories(qv_chartcore PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_chartcore PUBLIC qv_common qv_platform_base PRIVATE nlohmann_json::nlohmann_json)
