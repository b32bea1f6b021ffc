# The collector's search window and export wizard: their logic and the real windows.
qav_add_test(test_search SOURCES ${QAV_TEST_DIR}/test_search.cpp LIBS qav_collectorlib)
qav_add_test(test_export SOURCES ${QAV_TEST_DIR}/test_export.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_export PRIVATE ${QAV_TEST_DIR})
