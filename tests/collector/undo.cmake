# Undo and redo of the collector's steps: on the model without a window, and in the real window.
qav_add_test(test_collectionundo SOURCES ${QAV_TEST_DIR}/test_collectionundo.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             ${QAV_TEST_DIR}/modelnotices.h LIBS qav_collectorlib)
target_include_directories(test_collectionundo PRIVATE ${QAV_TEST_DIR})
qav_add_test(test_undowindow SOURCES ${QAV_TEST_DIR}/test_undowindow.cpp ${QAV_TEST_DIR}/collectorwindow.h
             LIBS qav_collectorlib)
target_include_directories(test_undowindow PRIVATE ${QAV_TEST_DIR})
