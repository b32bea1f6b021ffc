# The calendar export: the files read back and validated by libical, and the real wizard.
# The readers run on the files: python3-icalendar (with python3-dateutil and
# recurring-ical-events), khal and calcurse from Debian, node-ical and ical.js from the
# folder of the build that scripts/setup.sh fills.
qav_add_test(test_icalexport SOURCES ${QAV_TEST_DIR}/test_icalexport.cpp LIBS qav_collectorlib PkgConfig::LIBICAL
             TIMEOUT 600)
target_compile_definitions(test_icalexport PRIVATE QAV_NPM_MODULES="${CMAKE_BINARY_DIR}/npm/node_modules")
