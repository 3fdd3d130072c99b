# makeCramfs against mkfs.cramfs (util-linux) on the same trees; prints times and ratios.
add_executable(bench_cramfs ${CMAKE_CURRENT_LIST_DIR}/bench_cramfs.cpp)
target_link_libraries(bench_cramfs PRIVATE quillmark_core)
