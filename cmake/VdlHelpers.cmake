# vdl_add_library(NAME DIR <folder> [EXCLUDE <subfolder>...] [PUBLIC <libs>...] [PRIVATE <libs>...])
#   One static library from every .cpp below <folder>, leaving out tests/, fuzz/ and the
#   listed sub-folders (which are libraries of their own).
function(vdl_add_library name)
  cmake_parse_arguments(A "" "DIR" "EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz)/")
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${A_DIR}/${ex}/")
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|h)$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A subsystem whose first code has not landed yet: callers can already link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE vdl_warnings ${A_PRIVATE})
endfunction()

# vdl_add_test(NAME DIR <folder> LABEL <label> LIBS <libs>...)
#   One test program from every *_test.cpp in <folder>; each test case becomes a CTest test
#   carrying the label, so `ctest -L engine -j` runs them in parallel.
function(vdl_add_test name)
  cmake_parse_arguments(A "" "DIR;LABEL" "LIBS" ${ARGN})
  if(NOT VDL_BUILD_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vdl_testing vdl_warnings)
  target_compile_definitions(${name} PRIVATE VDL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${A_LABEL} TIMEOUT 300
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VDL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# vdl_add_fuzzer(NAME SOURCES <files>... LIBS <libs>... CORPUS <folder> LABEL <label>)
#   Always builds <NAME>_replay, which runs every file of the corpus through the target and
#   is a CTest test; with VDL_FUZZ under clang also builds <NAME> as a real libFuzzer program.
function(vdl_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${A_SOURCES} ${CMAKE_SOURCE_DIR}/testing/fuzz_replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${A_LIBS} vdl_warnings)
  if(VDL_BUILD_TESTS)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${A_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS "${A_LABEL};fuzz"
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(VDL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()
