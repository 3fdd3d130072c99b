quillmark_test(NAME test_device_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_records.cpp)
