# qav_add_program(<target> OUTPUT_NAME <file name> DESKTOP_NAME <name> SOURCES ...)
# One suite program: linked to both library layers, built into the install folder,
# installed with a freedesktop entry. File names keep their blanks.
function(qav_add_program target)
  cmake_parse_arguments(P "" "OUTPUT_NAME;DESKTOP_NAME;COMMENT" "SOURCES" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${P_OUTPUT_NAME}")
  target_link_libraries(${target} PRIVATE qavwidgets qavcore)
  # The programs live together in one folder (they start each other by file name);
  # a launcher in bin would break that, so they go to lib/qavimor with the libraries.
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/qavimor)
  set(desktop "${CMAKE_CURRENT_BINARY_DIR}/${target}.desktop")
  file(WRITE "${desktop}"
       "[Desktop Entry]\nType=Application\nName=${P_DESKTOP_NAME}\nComment=${P_COMMENT}\n"
       "Exec=\"${CMAKE_INSTALL_FULL_LIBDIR}/qavimor/${P_OUTPUT_NAME}\"\n"
       "Icon=qavimor\nCategories=Office;Calendar;\nTerminal=false\n")
  install(FILES "${desktop}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME "qavimor-${target}.desktop")
endfunction()
