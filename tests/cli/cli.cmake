# qavimor: its forms against the output's scan (the real program under faketime), its
# command line, its errors, and that it writes nothing.
qav_add_test(test_cli SOURCES ${QAV_TEST_DIR}/test_cli.cpp LIBS qav_clilib TIMEOUT 120)
add_dependencies(test_cli qav_cli)
