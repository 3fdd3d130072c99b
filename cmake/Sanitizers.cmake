# QUILLMARK_SANITIZE=address,undefined  or  thread
if(QUILLMARK_SANITIZE)
  set(_san_flags -fsanitize=${QUILLMARK_SANITIZE} -fno-omit-frame-pointer -g)
  if(QUILLMARK_SANITIZE MATCHES "undefined")
    list(APPEND _san_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_san_flags})
  add_link_options(-fsanitize=${QUILLMARK_SANITIZE})
endif()

# QUILLMARK_FUZZ: everything gets libFuzzer's coverage instrumentation and ASan + UBSan; only the
# fuzz targets link the fuzzer's main.
if(QUILLMARK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
