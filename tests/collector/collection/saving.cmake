# Saving under faults, the save dialogs and the standard collection's name, on the logic and
# the real widgets.
qav_add_test(test_collection_saving SOURCES ${QAV_TEST_DIR}/test_collectionsaving.cpp ${QAV_TEST_AREA}/filescase.h ${QAV_TEST_AREA}/recordingdisplay.h
             LIBS qav_collectorlib)
target_include_directories(test_collection_saving PRIVATE ${QAV_TEST_DIR})
# The real programs: each ignores the file-size signal; the collector's save under a size
# limit, with a planted link and a private file needs a real X server (xvfb, no window
# manager) to click its save button.
qav_add_test(test_collector_saving_program SOURCES ${QAV_TEST_DIR}/test_collectorsavingprogram.cpp
             LIBS qav_collectorlib TIMEOUT 120)
add_dependencies(test_collector_saving_program qav_collector qav_centre qav_output qav_tray qav_controller qav_standin)
qav_add_x11_test(test_collector_saving_program_x11 TARGET test_collector_saving_program TIMEOUT 180 ARGS savesUnderFaults)
