quillmark_test(NAME test_devicecommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devicecommands.cpp
               LIBS quillmark_test_support)
