# The real window by the keyboard: Alt letters, the sound slots' letters, Alt+V, F1, and the
# question before the output starts with unsaved settings.
qav_add_test(test_centre_keys SOURCES ${QAV_TEST_DIR}/test_centre_keys.cpp LIBS qav_centrelib)
add_dependencies(test_centre_keys qav_standin)
