quillmark_test(NAME test_sdk_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sdksettings.cpp)
