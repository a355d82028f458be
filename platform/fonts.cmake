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
set(QV_SMALL_GRID ${CMAKE_CURRENT_SOURCE_DIR}/fontgen/small_grid.txt)
set(QV_FONT_SOURCES
  ${QV_HERSHEY_DIR}/rowmant.jhf ${QV_SMALL_GRID} ${QV_HERSHEY_DIR}/futuram.jhf ${QV_HERSHEY_DIR}/gothiceng.jhf)

# The image format the maker writes and the device reads.
add_library(qv_fontformat INTERFACE)
qv_headers(qv_fontformat bgi_image.h)

# How the build-time tools write the sources they make.
add_library(qv_generated INTERFACE)
qv_headers(qv_generated fontgen/generated_file.h)

if(NOT QV_WEB)  # the web build runs the native maker (cmake/QvWeb.cmake)
  add_executable(qv_fontgen fontgen/fontgen.cpp)
  target_link_libraries(qv_fontgen PRIVATE qv_fontformat qv_devices qv_generated)
  set_target_properties(qv_fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

set(QV_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/bgi_images.cpp)
add_custom_command(
  OUTPUT ${QV_FONT_DATA}
  COMMAND qv_fontgen ${QV_FONT_DATA} ${QV_FONT_SOURCES}
  DEPENDS qv_fontgen ${QV_FONT_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/bgi_image.h
  COMMENT "Making the stroked fonts"
  VERBATIM)
