qav_add_test(test_calendar SOURCES ${QAV_TEST_DIR}/test_calendar.cpp LIBS qav_outputlib)
# What a screen reader hears of the calendar: the change events need Qt's bridge to a real
# accessibility bus, which runs on the X platform.
add_test(NAME test_calendar_a11y
  COMMAND xvfb-run -a dbus-run-session -- ${CMAKE_SOURCE_DIR}/tests/with-a11y-bus.sh env QAV_TEST_PLATFORM=xcb
          ${QAV_TEST_WRAPPER} $<TARGET_FILE:test_calendar> moveKeys spokenSelection yearSpinnerByKeyboard)
set_tests_properties(test_calendar_a11y PROPERTIES TIMEOUT 120 ENVIRONMENT "${QAV_TEST_ENVIRONMENT}")
# The same through the real bus, as a screen reader's listener hears the running output.
add_test(NAME test_calendar_atspi
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- ${CMAKE_SOURCE_DIR}/tests/with-a11y-bus.sh
          ${CMAKE_CURRENT_LIST_DIR}/calendar_atspi.sh)
set_tests_properties(test_calendar_atspi PROPERTIES TIMEOUT 120 ENVIRONMENT "${QAV_TEST_ENVIRONMENT}")
