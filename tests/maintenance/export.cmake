quillmark_test(NAME test_xlsexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xlsexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsOracles.cpp TIMEOUT 240)
quillmark_test(NAME test_exportbutton SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_exportbutton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsOracles.cpp GUI)
