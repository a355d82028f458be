# SPDX-License-Identifier: MIT
# The stroked fonts. The font maker runs at build time; its output is
# compiled into qv_graph so nothing is read from disk at run time.
set(QV_HERSHEY_DIR "/usr/share/hershey-fonts" CACHE PATH "Hershey stroke font data (*.jhf)")
set(QV_HERSHEY_SOURCES
  ${QV_HERSHEY_DIR}/rowmant.jhf    # Triplex: serif, three strokes
  ${QV_HERSHEY_DIR}/futuram.jhf    # SansSerif: plain, two strokes
  ${QV_HERSHEY_DIR}/gothiceng.jhf) # Gothic
foreach(f ${QV_HERSHEY_SOURCES})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "Missing ${f}: install the Debian package hershey-fonts-data")
  endif()
endforeach()
# Small: our own, drawn on a pixel grid for text a few pixels high.
set(QV_SMALL_GRID ${CMAKE_CURRENT_LIST_DIR}/small_grid.txt)
set(QV_FONT_SOURCES
  ${QV_HERSHEY_DIR}/rowmant.jhf ${QV_SMALL_GRID} ${QV_HERSHEY_DIR}/futuram.jhf ${QV_HERSHEY_DIR}/gothiceng.jhf)

# What the maker and the device share: the image format the maker writes
# and the device reads, the driver numbers, the EGA colours.
add_library(qv_graphbase INTERFACE)
qv_headers(qv_graphbase bgi_image.h display.h ega.h)

# How the build-time tools write the sources they make.
add_library(qv_generated INTERFACE)
qv_headers(qv_generated fonts/generated_file.h)

if(NOT QV_WEB)  # the web build runs the native maker (cmake/QvWeb.cmake)
  add_executable(qv_fontgen fonts/fontgen.cpp)
  target_link_libraries(qv_fontgen PRIVATE qv_graphbase qv_generated)
  set_target_properties(qv_fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_TOOLS_OUTPUT_DIR})
endif()

set(QV_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/bgi_images.cpp)
add_custom_command(
  OUTPUT ${QV_FONT_DATA}
  COMMAND qv_fontgen ${QV_FONT_DATA} ${QV_FONT_SOURCES}
  DEPENDS qv_fontgen ${QV_FONT_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/bgi_image.h
  COMMENT "Making the stroked fonts"
  VERBATIM)
