# Undo and redo in the collector's real window: the keys, the context menu, a text field's own undo.
qav_add_test(test_undowindow SOURCES ${QAV_TEST_DIR}/test_undowindow.cpp ${QAV_TEST_DIR}/collectorwindow.h
             LIBS qav_collectorlib)
