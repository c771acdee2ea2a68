# VDL_SANITIZE: "" (none), "address" (AddressSanitizer + UndefinedBehaviorSanitizer) or "thread".
set(VDL_SANITIZE "" CACHE STRING "Sanitizer set: empty, address or thread")
if(VDL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(VDL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VDL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VDL_SANITIZE must be empty, address or thread")
endif()

# Real fuzzers need our libraries instrumented for coverage too, not only the target file.
if(VDL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
