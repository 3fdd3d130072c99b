target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SearchResults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSearchDeviceThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceRows.cpp
)
