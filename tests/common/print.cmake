# Pages on paper and in PDF files, read back with poppler's tools.
qav_add_test(test_print SOURCES ${QAV_TEST_DIR}/test_print.cpp)
