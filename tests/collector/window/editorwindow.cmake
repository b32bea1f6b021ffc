# Entry editing and sorting in the collector's real window.
qav_add_test(test_editorwindow SOURCES ${QAV_TEST_DIR}/test_editorwindow.cpp LIBS qav_collectorlib)
