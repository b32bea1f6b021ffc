# The check box "Beim Anmelden starten" on the real window: the desktop's autostart entry.
qav_add_test(test_centre_autostart SOURCES ${QAV_TEST_DIR}/test_centre_autostart.cpp LIBS qav_centrelib)
