# Every program's window by keyboard and screen reader: F1, picture names, the controller's
# status window, Escape in the real boxes.
qav_add_test(test_windows_a11y SOURCES ${QAV_TEST_DIR}/test_windows_a11y.cpp
             LIBS qav_centrelib qav_controllerlib qav_outputlib qav_traylib qav_collectorlib)
