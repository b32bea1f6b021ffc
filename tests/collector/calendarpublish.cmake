# Publishing a collection to a calendar server: the plan and the side file without a network.
qav_add_test(test_calendarplan SOURCES ${QAV_TEST_DIR}/test_calendarplan.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_calendarplan PRIVATE ${QAV_TEST_DIR})
