target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LoginErrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceOperations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CResetConfigThread.cpp
)
