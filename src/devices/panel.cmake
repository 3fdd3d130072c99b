if(QUILLMARK_GUI)
  # The device panel. Its slots for other features live in LeftWidget<Feature>.cpp files, here or
  # in the feature's own folder (those include ui_LeftWidget.h too, hence the search path).
  file(GLOB _left_widget_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/LeftWidget*.cpp)
  target_sources(quillmark_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LeftWidget.ui ${_left_widget_parts})
  set_property(TARGET quillmark_gui APPEND PROPERTY AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_LIST_DIR})
endif()
