# Spreadsheet export: the Excel 97-2003 workbook writer and the device-list export.
target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CompoundFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BiffWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsBook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsBookLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceExport.cpp
)
if(QUILLMARK_GUI)
  # The device panel's Export button.
  target_sources(quillmark_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LeftWidgetExport.cpp)
endif()
