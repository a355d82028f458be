# SPDX-License-Identifier: MIT
# Each library publishes only its own headers. They are linked into an
# include folder of the library's own (build/include/<target>/...), under
# the same paths they have in the source tree, and that folder is the only
# include path the library gives its users. A file can therefore include
# "platform/graphics/graph.h" only if its target links the library that owns it: a
# wrong edge between the layers fails to compile.
function(qv_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    if(IS_ABSOLUTE ${header})
      set(source ${header})
    else()
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    endif()
    # Generated headers live under build/generated/ at their source path.
    string(FIND ${source} ${CMAKE_BINARY_DIR}/generated/ generated)
    if(generated EQUAL 0)
      file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR}/generated ${source})
    else()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    endif()
    get_filename_component(dir ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${source} ${root}/${rel} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
