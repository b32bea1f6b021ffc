# Birthdays from an address-book server: the plan and the side file without a server.
qav_add_test(test_contactsync SOURCES ${QAV_TEST_DIR}/test_contactsync.cpp LIBS qav_collectorlib)
