# qav_add_test(<name> SOURCES <files...> [LIBS <libs...>] [TIMEOUT <s>])
# A test executable run in its own world: a fresh HOME, XDG_CONFIG_HOME and
# XDG_RUNTIME_DIR for every run, the offscreen platform and a fixed locale, so no test
# touches the user's settings or sees another test's running programs.
set(QAV_TEST_WRAPPER ${CMAKE_CURRENT_LIST_DIR}/isolated.sh)
set(QAV_TEST_ENVIRONMENT
    "QAV_BIN_DIR=${QAV_INSTALL_FOLDER};QAV_STANDIN=$<TARGET_FILE:qav_standin>;QAV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# qav_add_test_executable(<name> SOURCES <files...> [LIBS <libs...>])
# Only the executable, for a test that runs it in its own way (qav_add_x11_test).
function(qav_add_test_executable name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qavtestsupport ${T_LIBS})
  # The headers an area's subfolders share lie at the area's top.
  if(QAV_TEST_AREA)
    target_include_directories(${name} PRIVATE ${QAV_TEST_AREA})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
    BUILD_RPATH "${QAV_INSTALL_FOLDER}")
endfunction()

function(qav_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  qav_add_test_executable(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  add_test(NAME ${name} COMMAND ${QAV_TEST_WRAPPER} $<TARGET_FILE:${name}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${QAV_TEST_ENVIRONMENT}")
endfunction()

# qav_add_x11_test(<name> TARGET <test executable> [TIMEOUT <s>] [ARGS <args...>])
# A test executable run on a real X server (xvfb, no window manager) in the same own world,
# for what the offscreen platform cannot do: clicks and keys sent to the real programs.
function(qav_add_x11_test name)
  cmake_parse_arguments(T "" "TARGET;TIMEOUT" "ARGS" ${ARGN})
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" env QAV_TEST_PLATFORM=xcb ${QAV_TEST_WRAPPER}
            $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${QAV_TEST_ENVIRONMENT}")
endfunction()
