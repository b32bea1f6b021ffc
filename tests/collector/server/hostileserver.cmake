# The real program against the scripted hostile server (deep, endless and trickling answers):
# its box, alive, and its peak memory in the log.
qav_add_test_executable(test_hostileserver_program SOURCES ${QAV_TEST_DIR}/test_hostileserver_program.cpp
                        LIBS qav_collectorlib)
add_dependencies(test_hostileserver_program qav_collector)
qav_add_x11_test(test_hostileserver_program_x11 TARGET test_hostileserver_program TIMEOUT 300)
# A locked keyring holding the password is said to be locked in the password box.
qav_add_test(test_lockedkeyring SOURCES ${QAV_TEST_DIR}/test_lockedkeyring.cpp LIBS qav_collectorlib Qt6::DBus
             TIMEOUT 180)
