# bench_qr: encoding cloud IDs with our QR Code encoder against libqrencode (linked here only).
pkg_check_modules(QRENCODE IMPORTED_TARGET libqrencode)
if(QRENCODE_FOUND)
  add_executable(bench_qr ${CMAKE_CURRENT_LIST_DIR}/qr_bench.cpp)
  target_link_libraries(bench_qr PRIVATE quillmark_core PkgConfig::QRENCODE)
endif()
