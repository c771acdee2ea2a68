# Warnings are on for everything we compile; third-party headers come in as system headers.
add_library(vdl_warnings INTERFACE)
target_compile_options(vdl_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>)
option(VDL_WERROR "Treat warnings as errors" OFF)
if(VDL_WERROR)
  target_compile_options(vdl_warnings INTERFACE -Werror)
endif()
