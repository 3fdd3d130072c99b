if(QUILLMARK_GUI)
  target_sources(quillmark_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CMessageBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMoveWndHander.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMyIpAddrEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMyIpPartLineEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMyMainTop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TitleBarBridge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Titlebar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tolvane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiResources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui.qrc
  )
endif()
