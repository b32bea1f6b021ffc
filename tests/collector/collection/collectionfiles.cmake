# The collection model and the file commands of the collector, without a window.
qav_add_test(test_collection_files SOURCES ${QAV_TEST_DIR}/test_collectionfiles.cpp ${QAV_TEST_AREA}/filescase.h ${QAV_TEST_AREA}/recordingdisplay.h ${QAV_TEST_DIR}/modelnotices.h
             LIBS qav_collectorlib)
target_include_directories(test_collection_files PRIVATE ${QAV_TEST_DIR})
