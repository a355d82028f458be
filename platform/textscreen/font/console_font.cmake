# SPDX-License-Identifier: MIT
# The text screen's glyphs: code page 437 taken from the 8 x 14 Terminus Font
# (SIL Open Font License) at build time and compiled into qv_textscreen, so
# nothing is read from disk at run time.
set(QV_CONSOLE_FONT "/usr/share/fonts/X11/misc/ter-u14n_unicode.pcf.gz" CACHE FILEPATH
    "8 x 14 bitmap font (PCF, gzip) that covers code page 437")
if(NOT EXISTS ${QV_CONSOLE_FONT})
  message(FATAL_ERROR "Missing ${QV_CONSOLE_FONT}: install the Debian package xfonts-terminus")
endif()
if(NOT QV_WEB)  # the web build runs the native maker (cmake/QvWeb.cmake)
  find_package(ZLIB REQUIRED)
  add_executable(qv_consolefont font/consolefont.cpp)
  target_link_libraries(qv_consolefont PRIVATE qv_common qv_generated ZLIB::ZLIB)
  set_target_properties(qv_consolefont PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_TOOLS_OUTPUT_DIR})
endif()

set(QV_CONSOLE_FONT_DATA ${CMAKE_CURRENT_BINARY_DIR}/console_font.cpp)
add_custom_command(
  OUTPUT ${QV_CONSOLE_FONT_DATA}
  COMMAND qv_consolefont ${QV_CONSOLE_FONT_DATA} ${QV_CONSOLE_FONT}
  DEPENDS qv_consolefont ${QV_CONSOLE_FONT}
  COMMENT "Taking the code page 437 glyphs from the console font"
  VERBATIM)
