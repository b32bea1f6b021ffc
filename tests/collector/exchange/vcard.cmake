# Birthdays and anniversaries from contacts files (vCard), and the collector's open and add of them.
qav_add_test(test_vcard SOURCES ${QAV_TEST_DIR}/test_vcard.cpp ${QAV_TEST_DIR}/contactfilecase.h ${QAV_TEST_AREA}/recordingdisplay.h LIBS qav_collectorlib)
target_include_directories(test_vcard PRIVATE ${QAV_TEST_DIR})

# Contacts files as real producers write them: KContacts fixtures, and files that python3-vobject and
# libebook-contacts (through python3-gi) write at run time (contacts_producers.py).
qav_add_test(test_contactproducers SOURCES ${QAV_TEST_DIR}/test_contactproducers.cpp ${QAV_TEST_AREA}/recordingdisplay.h
  LIBS qav_collectorlib)
target_include_directories(test_contactproducers PRIVATE ${QAV_TEST_DIR})

# An Android anniversary as a real Radicale stores it (every ";" escaped), fetched and read.
qav_add_test(test_androidcards_server SOURCES ${QAV_TEST_DIR}/test_androidcards_server.cpp LIBS qav_collectorlib
             TIMEOUT 120)
