# Labels that show changing text: what a screen reader reads and hears of them.
qav_add_test(test_spokenlabel SOURCES ${QAV_TEST_DIR}/test_spokenlabel.cpp)
