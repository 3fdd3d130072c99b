target_sources(quillmark_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DeviceRecords.cpp)
