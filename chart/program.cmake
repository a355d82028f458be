# The qvchart executable: the chart run and the report modes.
add_executable(qvchart main.cpp run.cpp)
target_link_libraries(qvchart PRIVATE qv_chartcore qv_files)
