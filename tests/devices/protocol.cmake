quillmark_test(NAME test_device_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_protocol.cpp)
