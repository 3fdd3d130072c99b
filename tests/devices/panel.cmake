quillmark_test(NAME test_leftwidget GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_leftwidget.cpp
               ${CMAKE_CURRENT_LIST_DIR}/PanelDriver.h LIBS quillmark_test_support)
