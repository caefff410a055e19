# hux_add_floor(NAME SOURCES... LINKS...): the static library of one folder
# of the plug-in, linking only the libraries of the floors below it.
#
# Beside it, a link check: a shared object made of every object of the
# library, linked with --no-undefined against the same libraries only. A
# call from a floor into one above it has no definition there, so the build
# fails naming the symbol.
function(hux_add_floor name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC hux_warnings ${ARG_LINKS})
  add_library(${name}_link_check SHARED ${CMAKE_SOURCE_DIR}/cmake/link_check.cpp)
  target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  target_link_options(${name}_link_check PRIVATE ${HUX_NO_UNDEFINED})
endfunction()
