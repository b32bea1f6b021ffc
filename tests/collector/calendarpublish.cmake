# Publishing a collection to a calendar server: the plan and the side file without a network.
qav_add_test(test_calendarplan SOURCES ${QAV_TEST_DIR}/test_calendarplan.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_calendarplan PRIVATE ${QAV_TEST_DIR})
# The same against real Radicale and Xandikos servers started by the test.
qav_add_test(test_calendarpublish_server SOURCES ${QAV_TEST_DIR}/test_calendarpublish_server.cpp
             ${QAV_TEST_DIR}/recordingdisplay.h LIBS qav_collectorlib TIMEOUT 300)
target_include_directories(test_calendarpublish_server PRIVATE ${QAV_TEST_DIR})
