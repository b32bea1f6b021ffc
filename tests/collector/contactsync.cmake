# Birthdays from an address-book server: the plan and the side file without a server.
qav_add_test(test_contactsync SOURCES ${QAV_TEST_DIR}/test_contactsync.cpp ${QAV_TEST_DIR}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_contactsync PRIVATE ${QAV_TEST_DIR})
# The same against real servers (Radicale and Xandikos), through the real collector window.
qav_add_test(test_contactsync_server SOURCES ${QAV_TEST_DIR}/test_contactsync_server.cpp LIBS qav_collectorlib
             TIMEOUT 300)
# The real program under xvfb: the fetch by the keyboard alone, the password in no file.
# (Only the xvfb run is a test: without a real X server there is nothing to type into.)
add_executable(test_contactsync_program ${QAV_TEST_DIR}/test_contactsync_program.cpp)
target_link_libraries(test_contactsync_program PRIVATE qavtestsupport qav_collectorlib)
set_target_properties(test_contactsync_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
  BUILD_RPATH "${QAV_INSTALL_FOLDER}")
add_dependencies(test_contactsync_program qav_collector)
add_test(NAME test_contactsync_program_x11
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" env QAV_TEST_PLATFORM=xcb ${QAV_TEST_WRAPPER}
          $<TARGET_FILE:test_contactsync_program>)
set_tests_properties(test_contactsync_program_x11 PROPERTIES TIMEOUT 180
  ENVIRONMENT "QAV_BIN_DIR=${QAV_INSTALL_FOLDER};QAV_STANDIN=$<TARGET_FILE:qav_standin>;QAV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# The password from the secret store (a gnome-keyring of the test's own), or asked for.
qav_add_test(test_contactsync_keyring SOURCES ${QAV_TEST_DIR}/test_contactsync_keyring.cpp LIBS qav_collectorlib
             TIMEOUT 180)
