# The probe and the address proposal against hosts in network namespaces the script creates.
# Needs the right to create namespaces and veth pairs (root); skipped where that is impossible.
if(TARGET quillmark-cli)
  add_test(NAME test_probe_netns
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/probe_netns.sh $<TARGET_FILE:quillmark-cli>)
  set_tests_properties(test_probe_netns PROPERTIES LABELS core SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

quillmark_test(NAME test_addressplanning SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_addressplanning.cpp)
quillmark_test(NAME test_netparamwidget GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_netparamwidget.cpp
               LIBS quillmark_test_support)
quillmark_test(NAME test_batchip GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_batchip.cpp
               LIBS quillmark_test_support)
