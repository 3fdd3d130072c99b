# Spreadsheet export: time to export 1,000 and 4,000 device rows.
add_executable(bench_xls ${CMAKE_CURRENT_LIST_DIR}/xls_bench.cpp)
target_link_libraries(bench_xls PRIVATE quillmark_core)
