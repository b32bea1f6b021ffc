# The collector's entry editing and sorting, driven without a window.
qav_add_test(test_fieldrules SOURCES ${QAV_TEST_DIR}/test_fieldrules.cpp LIBS qav_collectorlib)
qav_add_test(test_entryeditor SOURCES ${QAV_TEST_DIR}/test_entryeditor.cpp ${QAV_TEST_DIR}/modelnotices.h LIBS qav_collectorlib)
qav_add_test(test_sorter SOURCES ${QAV_TEST_DIR}/test_sorter.cpp ${QAV_TEST_DIR}/modelnotices.h LIBS qav_collectorlib)
