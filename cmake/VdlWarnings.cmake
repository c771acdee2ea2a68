# Warnings are on for everything we compile; third-party headers come in as system headers.
add_library(vdl_warnings INTERFACE)
target_compile_options(vdl_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Wno-missing-field-initializers)
option(VDL_WERROR "Treat warnings as errors" OFF)
if(VDL_WERROR)
  target_compile_options(vdl_warnings INTERFACE -Werror)
endif()
