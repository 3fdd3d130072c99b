# The network device SDK.
target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSdkInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanDiscovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkDeviceSdk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdkSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpgradeJob.cpp
)
