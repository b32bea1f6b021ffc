qav_add_test(test_calendar SOURCES ${QAV_TEST_DIR}/test_calendar.cpp LIBS qav_outputlib)
