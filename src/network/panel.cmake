if(QUILLMARK_GUI)
  target_sources(quillmark_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ModifyIP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetParamWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetParamWidgetAdvance.cpp
  )
endif()
