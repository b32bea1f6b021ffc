# Escape and the title bar's close in the collector's questions keep the user's work.
qav_add_test(test_escapeanswers SOURCES ${QAV_TEST_DIR}/test_escapeanswers.cpp LIBS qav_collectorlib)
