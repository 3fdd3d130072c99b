target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BlockCompressor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClearDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cramfs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CramfsSameFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CramfsTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogoProgram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PosixFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZipDirectory.cpp
)
