quillmark_test(NAME test_cramfs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cramfs.cpp THREADED)
quillmark_test(NAME test_packaging SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_packaging.cpp)
quillmark_test(NAME test_logoprogram SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_logoprogram.cpp)
