quillmark_test(NAME test_cramfs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cramfs.cpp THREADED)
