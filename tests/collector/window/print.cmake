# The collection on paper: the print dialog's forms, its preview and PDF, and its hooks in the window.
qav_add_test(test_collector_print SOURCES ${QAV_TEST_DIR}/test_collectorprint.cpp LIBS qav_collectorlib)
target_include_directories(test_collector_print PRIVATE ${QAV_TEST_DIR})
