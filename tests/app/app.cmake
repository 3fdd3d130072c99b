quillmark_test(NAME test_appconfig SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_appconfig.cpp)
