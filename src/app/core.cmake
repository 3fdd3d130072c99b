target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AppConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
)
