# The calendar export: the files read back and validated by libical, and the real wizard.
qav_add_test(test_icalexport SOURCES ${QAV_TEST_DIR}/test_icalexport.cpp LIBS qav_collectorlib PkgConfig::LIBICAL)
