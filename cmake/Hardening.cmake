# The hardening Debian builds its packages with: every binary is bound at start (full RELRO),
# stack smashing is caught, and optimised builds check buffer sizes in the C library's string
# and memory calls. The sanitizer and fuzz builds keep their own checks instead of the last one,
# which they do not work with.
add_compile_options(-fstack-protector-strong)
add_link_options(-Wl,-z,relro -Wl,-z,now)
if(NOT QUILLMARK_SANITIZE AND NOT QUILLMARK_FUZZ)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
