quillmark_test(NAME test_searchresults SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_searchresults.cpp)
