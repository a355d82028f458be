# SPDX-License-Identifier: MIT
# The web build (emscripten). Its compiler sees only emscripten's own system
# headers, so what the build takes from the host is named here:
#  - the JSON header library, linked into a folder of its own (nothing
#    else of /usr/include comes along);
#  - the build-time tools that make the fonts' sources and draw the icon,
#    built natively first (scripts/web) and run from QV_HOST_TOOLS.
# One program, linked whole: nothing needs position-independent code.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

set(QV_HOST_TOOLS "" CACHE PATH "Folder holding the native qv_fontgen, qv_consolefont and qv_iconmake")
foreach(tool qv_fontgen qv_consolefont qv_iconmake)
  if(NOT EXISTS ${QV_HOST_TOOLS}/${tool})
    message(FATAL_ERROR "The web build runs the native ${tool}: build it first and pass "
                        "-DQV_HOST_TOOLS=<its folder> (scripts/web does both)")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${QV_HOST_TOOLS}/${tool})
endforeach()

set(QV_JSON_HEADERS "/usr/include/nlohmann" CACHE PATH "nlohmann-json3-dev's header folder")
if(NOT EXISTS ${QV_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "Missing ${QV_JSON_HEADERS}/json.hpp: install the Debian package nlohmann-json3-dev")
endif()
set(json_root ${CMAKE_BINARY_DIR}/host-include/json)
file(MAKE_DIRECTORY ${json_root})
file(CREATE_LINK ${QV_JSON_HEADERS} ${json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${json_root})
