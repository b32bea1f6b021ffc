# Birthdays from an address-book server: the plan and the side file without a server.
qav_add_test(test_contactsync SOURCES ${QAV_TEST_DIR}/test_contactsync.cpp ${QAV_TEST_AREA}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_contactsync PRIVATE ${QAV_TEST_DIR})
# The same against real servers (Radicale and Xandikos), through the real collector window.
qav_add_test(test_contactsync_server SOURCES ${QAV_TEST_DIR}/test_contactsync_server.cpp LIBS qav_collectorlib
             TIMEOUT 300)
# The real program under xvfb: the fetch by the keyboard alone, the password in no file.
# (Only the xvfb run is a test: without a real X server there is nothing to type into.)
qav_add_test_executable(test_contactsync_program SOURCES ${QAV_TEST_DIR}/test_contactsync_program.cpp
                        LIBS qav_collectorlib)
add_dependencies(test_contactsync_program qav_collector)
qav_add_x11_test(test_contactsync_program_x11 TARGET test_contactsync_program TIMEOUT 180)
# The password from the secret store (a gnome-keyring of the test's own), or asked for.
qav_add_test(test_contactsync_keyring SOURCES ${QAV_TEST_DIR}/test_contactsync_keyring.cpp LIBS qav_collectorlib
             TIMEOUT 180)
