# The collector's export forms and its export wizard: their logic and the real wizard.
qav_add_test(test_export SOURCES ${QAV_TEST_DIR}/test_export.cpp ${QAV_TEST_AREA}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_export PRIVATE ${QAV_TEST_DIR})
