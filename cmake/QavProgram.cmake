# qav_add_program(<target> OUTPUT_NAME <file name> DESKTOP_NAME <name> [COMMENT <text>]
#                 [FIELD_CODE <%f>] [MIME_TYPE <type>] [NO_DISPLAY])
# One suite program from the folder it is called in: every source of the folder and its
# subfolders except main.cpp goes into a static library <target>lib that tests link; main.cpp makes the
# program. It is built into the install folder and installed with a freedesktop entry
# (FIELD_CODE after the program in Exec, MIME_TYPE as the types it opens, NO_DISPLAY keeps
# it out of menus). File names keep their blanks.
set(QAV_DESKTOP_ENTRY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QavDesktopEntry.cmake)
function(qav_add_program target)
  cmake_parse_arguments(P "NO_DISPLAY" "OUTPUT_NAME;DESKTOP_NAME;COMMENT;FIELD_CODE;MIME_TYPE" "" ${ARGN})
  file(GLOB_RECURSE lib_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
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
  if(P_NO_DISPLAY)
    set(no_display true)
  else()
    set(no_display false)
  endif()
  # The entry names the program by its installed path, so it is written at install time,
  # when the prefix is known (also with `cmake --install --prefix` and cpack).
  install(CODE "
    set(QAV_ENTRY_FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/qavimor-${target}.desktop\")
    set(QAV_ENTRY_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/qavimor/${P_OUTPUT_NAME}\")
    set(QAV_ENTRY_NAME \"${P_DESKTOP_NAME}\")
    set(QAV_ENTRY_COMMENT \"${P_COMMENT}\")
    set(QAV_ENTRY_FIELD \"${P_FIELD_CODE}\")
    set(QAV_ENTRY_MIME \"${P_MIME_TYPE}\")
    set(QAV_ENTRY_NODISPLAY ${no_display})
    include(\"${QAV_DESKTOP_ENTRY_SCRIPT}\")")
endfunction()
