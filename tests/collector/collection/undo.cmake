# Undo and redo of the collector's steps on the model, without a window.
qav_add_test(test_collectionundo SOURCES ${QAV_TEST_DIR}/test_collectionundo.cpp ${QAV_TEST_AREA}/recordingdisplay.h
             ${QAV_TEST_DIR}/modelnotices.h LIBS qav_collectorlib)
target_include_directories(test_collectionundo PRIVATE ${QAV_TEST_DIR} ${QAV_TEST_AREA})
