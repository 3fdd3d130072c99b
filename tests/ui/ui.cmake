quillmark_test(NAME test_messagebox GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_messagebox.cpp)
quillmark_test(NAME test_ipaddredit GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ipaddredit.cpp)
quillmark_test(NAME test_mainwindow GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp)
quillmark_test(NAME test_titlebridge GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_titlebridge.cpp)
