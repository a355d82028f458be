# qv_chartstart: driver and font registration, graphics start.
add_library(qv_chartstart STATIC ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
target_include_directories(qv_chartstart PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_chartstart PUBLIC qv_graph)
