target_sources(quillmark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AddressProposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchAddressPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ipv4Address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PcInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PingHost.cpp
)
target_sources(quillmark_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/NetRecordWrite.cpp)
