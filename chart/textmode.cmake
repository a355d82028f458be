# qv_charttext: the chart program's text-mode screens on the console.
add_library(qv_charttext STATIC ${CMAKE_CURRENT_LIST_DIR}/textmode.cpp)
target_include_directories(qv_charttext PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_charttext PUBLIC qv_console)
