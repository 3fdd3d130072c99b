# devicesim: the process over real loopback sockets, and its parts (fleet files, upgrade checks).
quillmark_test(NAME test_devicesim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devicesim.cpp ${CMAKE_CURRENT_LIST_DIR}/RawDeviceClient.cpp
          ${CMAKE_CURRENT_LIST_DIR}/UpgradeFixtures.cpp
  LIBS quillmark_test_support)
quillmark_test(NAME test_simparts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_simparts.cpp ${CMAKE_CURRENT_LIST_DIR}/UpgradeFixtures.cpp
  LIBS devicesim_lib)
quillmark_test(NAME test_simload
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_simload.cpp ${CMAKE_CURRENT_LIST_DIR}/RawDeviceClient.cpp
  LIBS quillmark_test_support)
