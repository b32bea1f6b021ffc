# The tray resident's autostart entry: quoting, writing, removing, faults.
qav_add_test(test_autostart SOURCES ${QAV_TEST_DIR}/test_autostart.cpp)
