if(QUILLMARK_GUI)
  # The device panel. Its slots for other features live in LeftWidget<Feature>.cpp files, here or
  # in the feature's own folder.
  file(GLOB _left_widget_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/LeftWidget*.cpp)
  target_sources(quillmark_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LeftWidget.ui ${_left_widget_parts})
endif()
