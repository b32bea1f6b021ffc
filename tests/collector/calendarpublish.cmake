# Publishing a collection to a calendar server: the plan and the side file without a network.
qav_add_test(test_calendarplan SOURCES ${QAV_TEST_DIR}/test_calendarplan.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_calendarplan PRIVATE ${QAV_TEST_DIR})
# The same against real Radicale and Xandikos servers started by the test.
qav_add_test(test_calendarpublish_server SOURCES ${QAV_TEST_DIR}/test_calendarpublish_server.cpp
             ${QAV_TEST_DIR}/recordingdisplay.h LIBS qav_collectorlib TIMEOUT 300)
target_include_directories(test_calendarpublish_server PRIVATE ${QAV_TEST_DIR})
# The real program under xvfb: the publish by the keyboard alone.
add_executable(test_calendarpublish_program ${QAV_TEST_DIR}/test_calendarpublish_program.cpp)
target_link_libraries(test_calendarpublish_program PRIVATE qavtestsupport qav_collectorlib)
set_target_properties(test_calendarpublish_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
  BUILD_RPATH "${QAV_INSTALL_FOLDER}")
add_dependencies(test_calendarpublish_program qav_collector)
add_test(NAME test_calendarpublish_program_x11
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" env QAV_TEST_PLATFORM=xcb ${QAV_TEST_WRAPPER}
          $<TARGET_FILE:test_calendarpublish_program>)
set_tests_properties(test_calendarpublish_program_x11 PROPERTIES TIMEOUT 180
  ENVIRONMENT "QAV_BIN_DIR=${QAV_INSTALL_FOLDER};QAV_STANDIN=$<TARGET_FILE:qav_standin>;QAV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
