# Graphics device, stroked fonts made from the Hershey data, PNG pictures and
# the window.

# The font maker runs at build time; its output is compiled into qv_graph so
# nothing is read from disk at run time.
set(QV_HERSHEY_DIR "/usr/share/hershey-fonts" CACHE PATH "Hershey stroke font data (*.jhf)")
set(QV_FONT_SOURCES
  ${QV_HERSHEY_DIR}/rowmant.jhf    # Triplex: serif, three strokes
  ${QV_HERSHEY_DIR}/rowmans.jhf    # Small: one plain stroke
  ${QV_HERSHEY_DIR}/futuram.jhf    # SansSerif: plain, two strokes
  ${QV_HERSHEY_DIR}/gothiceng.jhf) # Gothic
foreach(f ${QV_FONT_SOURCES})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "Missing ${f}: install the Debian package hershey-fonts-data")
  endif()
endforeach()

add_executable(qv_fontgen ${CMAKE_CURRENT_SOURCE_DIR}/fontgen/fontgen.cpp)
target_include_directories(qv_fontgen PRIVATE ${CMAKE_SOURCE_DIR})

set(QV_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/bgi_images.cpp)
add_custom_command(
  OUTPUT ${QV_FONT_DATA}
  COMMAND qv_fontgen ${QV_FONT_DATA} ${QV_FONT_SOURCES}
  DEPENDS qv_fontgen ${QV_FONT_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/bgi_image.h
  COMMENT "Making the stroked fonts from the Hershey data"
  VERBATIM)

add_library(qv_graph STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/graph.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/png.cpp
  ${QV_FONT_DATA})
target_include_directories(qv_graph PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qv_graph PUBLIC qv_platform_base PNG::PNG)

# The window and its keys (uses the console's break and program end).
add_library(qv_sdl STATIC ${CMAKE_CURRENT_SOURCE_DIR}/sdl_display.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sharp_scale.cpp)
target_link_libraries(qv_sdl PUBLIC qv_graph qv_console PkgConfig::SDL2)
