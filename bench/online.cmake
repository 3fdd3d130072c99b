# bench_online: 64 firmware downloads of 8 MiB side by side from updateserver on loopback, by 64
# threads calling StartDownload against 64 curl processes fetching the same files.
add_executable(bench_online ${CMAKE_CURRENT_LIST_DIR}/online_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/online/UpdateServerProcess.cpp)
target_include_directories(bench_online PRIVATE ${CMAKE_SOURCE_DIR}/tests/online)
target_link_libraries(bench_online PRIVATE quillmark_core)
add_dependencies(bench_online updateserver)
