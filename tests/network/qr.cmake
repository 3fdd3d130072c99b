quillmark_test(NAME test_qrcodeencoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qrcodeencoder.cpp)
quillmark_test(NAME test_qrcodedecode SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qrcodedecode.cpp)
quillmark_test(NAME test_qrcodeimage SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qrcodeimage.cpp)
