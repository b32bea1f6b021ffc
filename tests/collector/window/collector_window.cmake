# The collector's main window on the real widgets, and the real program.
qav_add_test(test_samtabs SOURCES ${QAV_TEST_DIR}/test_samtabs.cpp LIBS qav_collectorlib)
add_dependencies(test_samtabs qav_standin)
# The main window by the keyboard and its layout at the default size.
qav_add_test(test_samtabs_keys SOURCES ${QAV_TEST_DIR}/test_samtabskeys.cpp LIBS qav_collectorlib)
qav_add_test(test_collector_program SOURCES ${QAV_TEST_DIR}/test_collectorprogram.cpp LIBS qav_collectorlib TIMEOUT 90)
add_dependencies(test_collector_program qav_collector)
# A save clicked on the real program's tool bar needs a real X server: xvfb, no window manager.
qav_add_x11_test(test_collector_program_x11 TARGET test_collector_program TIMEOUT 120 ARGS savedByTheToolbarButton)
# The list as a screen reader meets it (QAccessible in the test's process), in every view.
qav_add_test(test_list_accessibility SOURCES ${QAV_TEST_DIR}/test_listaccessibility.cpp LIBS qav_collectorlib)
# The list heard through the real accessibility bus: the test's own D-Bus session and X
# server, the real collector, a python3-pyatspi listener and xdotool.
qav_add_test_executable(test_list_atspi SOURCES ${QAV_TEST_DIR}/test_listatspi.cpp LIBS qav_collectorlib Qt6::DBus)
add_dependencies(test_list_atspi qav_collector)
add_test(NAME test_list_atspi_x11
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- env QAV_TEST_PLATFORM=xcb ${QAV_TEST_WRAPPER}
          $<TARGET_FILE:test_list_atspi>)
set_tests_properties(test_list_atspi_x11 PROPERTIES TIMEOUT 120 ENVIRONMENT "${QAV_TEST_ENVIRONMENT}")
