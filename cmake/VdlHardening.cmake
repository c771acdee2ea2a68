# Debian's default hardening for the programs an operator runs (the package and run.sh's
# build): a stack protector, _FORTIFY_SOURCE's checked string and memory calls, and a dynamic
# section that is read-only and bound at start (relro, bind-now). The station parses what
# cameras and remote viewers send, so a fault in that code should stop the program, not hand
# it over. The sanitizer and fuzzing builds are test builds and leave it out: AddressSanitizer
# does not see into the checked calls _FORTIFY_SOURCE puts in, so it would miss the very
# overruns it is there to find.
option(VDL_HARDEN "Build with Debian's default hardening flags" ON)
if(VDL_HARDEN AND VDL_SANITIZE STREQUAL "" AND NOT VDL_FUZZ)
  add_compile_options(-fstack-protector-strong)
  # _FORTIFY_SOURCE needs the optimiser; glibc warns of it in a -O0 build.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
