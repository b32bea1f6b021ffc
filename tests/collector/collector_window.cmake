# The collector's main window on the real widgets, and the real program.
qav_add_test(test_samtabs SOURCES ${QAV_TEST_DIR}/test_samtabs.cpp LIBS qav_collectorlib)
add_dependencies(test_samtabs qav_standin)
# The main window by the keyboard and its layout at the default size.
qav_add_test(test_samtabs_keys SOURCES ${QAV_TEST_DIR}/test_samtabskeys.cpp LIBS qav_collectorlib)
qav_add_test(test_collector_program SOURCES ${QAV_TEST_DIR}/test_collectorprogram.cpp LIBS qav_collectorlib TIMEOUT 90)
add_dependencies(test_collector_program qav_collector)
# A save clicked on the real program's tool bar needs a real X server: xvfb, no window manager.
qav_add_x11_test(test_collector_program_x11 TARGET test_collector_program TIMEOUT 120 ARGS savedByTheToolbarButton)
