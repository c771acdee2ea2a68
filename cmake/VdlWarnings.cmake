# Warnings are on for everything we compile; third-party headers come in as system headers.
add_library(vdl_warnings INTERFACE)
target_compile_options(vdl_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>)
# GCC 12's optimiser reports bounds, overlap and string-operation overflows inside the standard
# library's vector and string inserts that cannot happen (the known false positives of that
# release). Real out-of-bounds accesses are caught by the AddressSanitizer build instead.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vdl_warnings INTERFACE
    -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
endif()
# Warnings stop the build in the developers' presets (asan, tsan, fuzz) and in the release build
# test.sh makes in a folder of its own (build/ci, with -DVDL_WERROR=ON), so CI fails on any. The
# `default` preset sets it OFF at every configure, so the README's install and run.sh build with
# warnings as warnings whatever an earlier configure of build/default left in its cache: a newer
# compiler's new warning must not stop an operator's build.
option(VDL_WERROR "Treat warnings as errors" OFF)
if(VDL_WERROR)
  target_compile_options(vdl_warnings INTERFACE -Werror)
endif()
