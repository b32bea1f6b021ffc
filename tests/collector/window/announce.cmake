# What a screen reader hears of the collector and how its keys act: the changing lines, the
# symbols' names, the wizard's pages and its save, the search's hits, the server menu, Escape
# in a sort, and where the focus goes.
qav_add_test(test_collector_announce SOURCES ${QAV_TEST_DIR}/test_collector_announce.cpp LIBS qav_collectorlib)
