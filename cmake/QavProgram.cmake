# qav_add_program(<target> OUTPUT_NAME <file name> DESKTOP_NAME <name> [COMMENT <text>])
# One suite program from the folder it is called in: every source of the folder except
# main.cpp goes into a static library <target>lib that tests link; main.cpp makes the
# program. It is built into the install folder and installed with a freedesktop entry.
# File names keep their blanks.
function(qav_add_program target)
  cmake_parse_arguments(P "" "OUTPUT_NAME;DESKTOP_NAME;COMMENT" "" ${ARGN})
  file(GLOB lib_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(REMOVE_ITEM lib_sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${target}lib STATIC ${lib_sources})
  target_include_directories(${target}lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target}lib PUBLIC qavwidgets qavcore)
  add_executable(${target} main.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${P_OUTPUT_NAME}")
  target_link_libraries(${target} PRIVATE ${target}lib)
  # The programs live together in one folder (they start each other by file name), so
  # they are installed with the libraries into lib/qavimor; the desktop entries start them.
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/qavimor)
  # The entry names the program by its installed path, so it is written at install time,
  # when the prefix is known (also with `cmake --install --prefix`).
  install(CODE "
    set(dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    file(MAKE_DIRECTORY \"\${dest}\")
    file(WRITE \"\${dest}/qavimor-${target}.desktop\"
      \"[Desktop Entry]\\nType=Application\\nName=${P_DESKTOP_NAME}\\nComment=${P_COMMENT}\\n\"
      \"Exec=\\\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/qavimor/${P_OUTPUT_NAME}\\\"\\n\"
      \"Icon=qavimor\\nCategories=Office;Calendar;\\nTerminal=false\\n\")
    message(STATUS \"Installing: \${dest}/qavimor-${target}.desktop\")")
endfunction()
