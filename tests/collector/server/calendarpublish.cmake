# Publishing a collection to a calendar server: the plan and the side file without a network.
qav_add_test(test_calendarplan SOURCES ${QAV_TEST_DIR}/test_calendarplan.cpp ${QAV_TEST_DIR}/collectorrows.h
             ${QAV_TEST_AREA}/recordingdisplay.h LIBS qav_collectorlib)
target_include_directories(test_calendarplan PRIVATE ${QAV_TEST_DIR})
# The same against real Radicale and Xandikos servers started by the test.
qav_add_test(test_calendarpublish_server SOURCES ${QAV_TEST_DIR}/test_calendarpublish_server.cpp
             ${QAV_TEST_DIR}/collectorrows.h ${QAV_TEST_AREA}/recordingdisplay.h LIBS qav_collectorlib TIMEOUT 300)
target_include_directories(test_calendarpublish_server PRIVATE ${QAV_TEST_DIR})
# The real program under xvfb: the publish by the keyboard alone.
qav_add_test_executable(test_calendarpublish_program SOURCES ${QAV_TEST_DIR}/test_calendarpublish_program.cpp
                        ${QAV_TEST_AREA}/recordingdisplay.h LIBS qav_collectorlib)
target_include_directories(test_calendarpublish_program PRIVATE ${QAV_TEST_DIR})
add_dependencies(test_calendarpublish_program qav_collector)
qav_add_x11_test(test_calendarpublish_program_x11 TARGET test_calendarpublish_program TIMEOUT 180)
