# Tests of the output window (scan, window, program); the calendar has its own file.
qav_add_test(test_output_scan SOURCES ${QAV_TEST_DIR}/test_outputscan.cpp ${QAV_TEST_DIR}/outputtesthelpers.h
             LIBS qav_outputlib)
target_include_directories(test_output_scan PRIVATE ${QAV_TEST_DIR})
qav_add_test(test_output_window SOURCES ${QAV_TEST_DIR}/test_outputwindow.cpp ${QAV_TEST_DIR}/outputtesthelpers.h
             LIBS qav_outputlib)
target_include_directories(test_output_window PRIVATE ${QAV_TEST_DIR})
qav_add_test(test_output_program SOURCES ${QAV_TEST_DIR}/test_outputprogram.cpp TIMEOUT 90)
add_dependencies(test_output_program qav_output qav_standin)
qav_add_test(test_output_commands SOURCES ${QAV_TEST_DIR}/test_outputcommands.cpp ${QAV_TEST_DIR}/outputtesthelpers.h
             LIBS qav_outputlib)
target_include_directories(test_output_commands PRIVATE ${QAV_TEST_DIR})
add_dependencies(test_output_commands qav_standin)
qav_add_test(test_output_session SOURCES ${QAV_TEST_DIR}/test_outputsession.cpp LIBS qav_outputlib)
qav_add_test(test_scan_functions SOURCES ${QAV_TEST_DIR}/test_scanfunctions.cpp LIBS qav_outputlib)
# Focus is handed over by the window system, which the offscreen platform does for every
# new window: the calendar's keys are checked on a real X server without a window manager.
add_test(NAME test_output_focus_x11
  COMMAND xvfb-run -a env QAV_TEST_PLATFORM=xcb ${QAV_TEST_WRAPPER} $<TARGET_FILE:test_output_commands> f2CalendarTakesTheKeys)
set_tests_properties(test_output_focus_x11 PROPERTIES TIMEOUT 120
  ENVIRONMENT "QAV_BIN_DIR=${QAV_INSTALL_FOLDER};QAV_STANDIN=$<TARGET_FILE:qav_standin>;QAV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
qav_add_test(test_output_keyboard SOURCES ${QAV_TEST_DIR}/test_outputkeyboard.cpp ${QAV_TEST_DIR}/outputtesthelpers.h
             LIBS qav_outputlib)
target_include_directories(test_output_keyboard PRIVATE ${QAV_TEST_DIR})
# The same with the change events a screen reader hears (Qt's bridge to a real bus, on X).
add_test(NAME test_output_keyboard_a11y
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- ${CMAKE_SOURCE_DIR}/tests/with-a11y-bus.sh
          env QAV_TEST_PLATFORM=xcb ${QAV_TEST_WRAPPER} $<TARGET_FILE:test_output_keyboard>)
set_tests_properties(test_output_keyboard_a11y PROPERTIES TIMEOUT 180 ENVIRONMENT "${QAV_TEST_ENVIRONMENT}")
# The list as a screen reader meets it (QAccessible in the test's process), in every view.
qav_add_test(test_output_accessibility SOURCES ${QAV_TEST_DIR}/test_outputaccessibility.cpp
             ${QAV_TEST_DIR}/outputtesthelpers.h LIBS qav_outputlib)
target_include_directories(test_output_accessibility PRIVATE ${QAV_TEST_DIR})
