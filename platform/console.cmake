# Text console, terminal, keyboard hub, speaker and clock.
add_library(qv_console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_speaker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_clock.cpp)
target_include_directories(qv_console PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_console PUBLIC qv_platform_base qv_common PkgConfig::SDL2)
