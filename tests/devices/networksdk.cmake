# The network SDK against a running devicesim, over loopback sockets only.
quillmark_test(NAME test_network_sdk SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_networksdk.cpp
               ${CMAKE_CURRENT_LIST_DIR}/SdkTestSupport.cpp LIBS quillmark_test_support)
quillmark_test(NAME test_network_sdk_upgrade SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_networksdk_upgrade.cpp
               ${CMAKE_CURRENT_LIST_DIR}/SdkTestSupport.cpp LIBS quillmark_test_support THREADED)
quillmark_test(NAME test_network_sdk_threads SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_networksdk_threads.cpp
               ${CMAKE_CURRENT_LIST_DIR}/SdkTestSupport.cpp LIBS quillmark_test_support THREADED)
