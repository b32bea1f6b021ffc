# The Debian package made by cpack from this build: its files, its dependencies, its
# desktop entries and the collections' MIME type. It packs the whole build, so it waits for
# the programs; a sanitizer build is no build to ship and skips it.
qav_add_test(test_package SOURCES ${QAV_TEST_DIR}/test_package.cpp TIMEOUT 240)
add_dependencies(test_package qav_tray qav_controller qav_output qav_collector qav_centre qav_cli)
target_compile_definitions(test_package PRIVATE QAV_BUILD_DIR="${CMAKE_BINARY_DIR}"
                                               QAV_CPACK="${CMAKE_CPACK_COMMAND}")
if(CMAKE_CXX_FLAGS MATCHES "sanitize")
  target_compile_definitions(test_package PRIVATE QAV_PACKAGE_SKIP)
endif()
