# The man pages, made from their scdoc sources at build time and compressed
# as Debian keeps them (gzip -n: the same bytes at every build).
find_program(HUX_SCDOC scdoc REQUIRED)

set(hux_man_pages huxhost.1 sl323check.1 SL323.ini.5)
set(hux_man_outputs)
foreach(page IN LISTS hux_man_pages)
  # The sources name the installed paths.
  set(source ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.scd)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/man/${page}.scd ${source} @ONLY)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2.roff\" && gzip -9n < \"$2.roff\" > \"$2\"" ${HUX_SCDOC} ${source} ${output}
    DEPENDS ${source}
    COMMENT "Making the man page ${page}"
    VERBATIM)
  list(APPEND hux_man_outputs ${output})
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(hux_man_pages ALL DEPENDS ${hux_man_outputs})
