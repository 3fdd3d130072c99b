quillmark_test(NAME test_devicetexts GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devicetexts.cpp)
if(TARGET test_devicetexts AND TARGET quillmark_translations)
  add_dependencies(test_devicetexts quillmark_translations)
endif()
