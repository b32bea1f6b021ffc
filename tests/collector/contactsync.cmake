# Birthdays from an address-book server: the plan and the side file without a server.
qav_add_test(test_contactsync SOURCES ${QAV_TEST_DIR}/test_contactsync.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_contactsync PRIVATE ${QAV_TEST_DIR})
# The same against real servers (Radicale and Xandikos), through the real collector window.
qav_add_test(test_contactsync_server SOURCES ${QAV_TEST_DIR}/test_contactsync_server.cpp LIBS qav_collectorlib
             TIMEOUT 300)
