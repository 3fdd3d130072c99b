# The device protocol's frames, proofs and sockets, shared by the SDK and devicesim.
target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/protocol/Frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/Proof.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/Socket.cpp
)
