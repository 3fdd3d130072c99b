# bench_sdk: the network SDK against devicesim on loopback: a search of 256 devices, and log-in to
# all 256 from 16 threads at once against one thread after the other.
add_executable(bench_sdk ${CMAKE_CURRENT_LIST_DIR}/sdk_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/DeviceSimProcess.cpp)
target_include_directories(bench_sdk PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_sdk PRIVATE quillmark_core)
if(TARGET devicesim)
  add_dependencies(bench_sdk devicesim)
endif()
