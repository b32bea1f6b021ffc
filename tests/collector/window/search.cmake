# The collector's search window: its logic and the real window.
qav_add_test(test_search SOURCES ${QAV_TEST_DIR}/test_search.cpp LIBS qav_collectorlib)
