# Shared test helpers: quillmark_test_support (see DeviceSimProcess.h for how to link it).
add_library(quillmark_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/DeviceSimProcess.cpp)
target_include_directories(quillmark_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(quillmark_test_support PUBLIC quillmark_core)
if(TARGET devicesim)
  add_dependencies(quillmark_test_support devicesim)
endif()
