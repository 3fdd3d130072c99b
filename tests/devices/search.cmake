quillmark_test(NAME test_searchresults SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_searchresults.cpp)
quillmark_test(NAME test_searchworkers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_searchworkers.cpp THREADED)
