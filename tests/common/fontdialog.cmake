qav_add_test(test_fontdialog SOURCES ${QAV_TEST_DIR}/test_fontdialog.cpp)
