if(QUILLMARK_GUI)
  target_sources(quillmark_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LoginDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LeftWidgetLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LeftWidgetMaintenance.cpp
  )
endif()
