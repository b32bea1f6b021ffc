# Every program's window on dark colour schemes: texts against their backgrounds and the
# pictures' outlines.
qav_add_test(test_dark_schemes SOURCES ${QAV_TEST_DIR}/test_dark_schemes.cpp ${QAV_TEST_DIR}/everywindow.h
             LIBS qav_centrelib qav_controllerlib qav_outputlib qav_traylib qav_collectorlib)
# Every program's window at a larger desktop font: no cut text, no overlapping controls.
qav_add_test(test_larger_fonts SOURCES ${QAV_TEST_DIR}/test_larger_fonts.cpp ${QAV_TEST_DIR}/everywindow.h
             LIBS qav_centrelib qav_controllerlib qav_outputlib qav_traylib qav_collectorlib)
