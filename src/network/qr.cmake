target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QrCodeTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QrCodeEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QrCodeImage.cpp
)
