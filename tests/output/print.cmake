# The due list on paper: the Datei menu's print, preview and PDF entries on the real window.
qav_add_test(test_output_print SOURCES ${QAV_TEST_DIR}/test_outputprint.cpp ${QAV_TEST_DIR}/outputtesthelpers.h
             LIBS qav_outputlib)
target_include_directories(test_output_print PRIVATE ${QAV_TEST_DIR})
# The real program to a real CUPS queue (cupsd and cups-pdf of the test's own; skipped
# without root, which the cups-pdf backend needs).
qav_add_test(test_output_print_program SOURCES ${QAV_TEST_DIR}/test_outputprintprogram.cpp TIMEOUT 120)
add_dependencies(test_output_print_program qav_output)
