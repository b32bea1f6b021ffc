# The due list on paper: the Datei menu's print, preview and PDF entries on the real window.
qav_add_test(test_output_print SOURCES ${QAV_TEST_DIR}/test_outputprint.cpp ${QAV_TEST_DIR}/outputtesthelpers.h
             LIBS qav_outputlib)
target_include_directories(test_output_print PRIVATE ${QAV_TEST_DIR})
