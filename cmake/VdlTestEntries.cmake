# Run by CTest before the tests (see vdl_add_test): lists the cases of one test program and
# writes the CTest entries that run them. A start of a test program under the sanitizers costs
# most of a CPU-second, so the cases of one suite run together in one process, as one entry
# named after the suite (`ctest -R CameraListTest`). The suites named in `split` are slow: each
# of their cases is an entry of its own ("Suite.Case"), so no one entry holds up a parallel
# run. gtest prints each failing case by name in the entry's output.

cmake_minimum_required(VERSION 3.25)

function(vdl_entry_quote out value)
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

# Appends to `script` the entry <name> running the cases <filter> matches: <cases> of them,
# started early by a high <cost>, holding <slots> of `ctest -j`'s. Reads exe, work_dir, label,
# environment and timeout.
macro(vdl_entry name filter cases cost slots)
  vdl_entry_quote(q_name "${name}")
  vdl_entry_quote(q_exe "${exe}")
  vdl_entry_quote(q_filter "--gtest_filter=${filter}")
  math(EXPR entry_timeout "${timeout} + 60 * (${cases} - 1)")
  string(APPEND script "add_test(${q_name} ${q_exe} ${q_filter})\n")
  vdl_entry_quote(q_dir "${work_dir}")
  vdl_entry_quote(q_label "${label}")
  vdl_entry_quote(q_env "${environment}")
  string(APPEND script "set_tests_properties(${q_name} PROPERTIES WORKING_DIRECTORY ${q_dir}"
         " LABELS ${q_label} TIMEOUT ${entry_timeout} COST ${cost} PROCESSORS ${slots}"
         " ENVIRONMENT ${q_env}")
  # A lone case that skips itself shows as skipped; in a suite's entry a skip is one case's.
  if(${cases} EQUAL 1)
    string(APPEND script " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND script ")\n")
endmacro()

# vdl_write_entries(<program> <work dir> <entries file> <label> <environment>
#                   <timeout of one case in seconds> <split suites> [<serial cases>])
#   A case of a split suite named among the serial cases ("Suite.Case") runs with no other
#   entry beside it.
function(vdl_write_entries exe work_dir out_file label environment timeout split)
  set(serial "${ARGV7}")
  execute_process(
    COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${work_dir}"
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${exe} --gtest_list_tests failed (${result}):\n${listing}\n${listing_errors}")
  endif()

  # One line a suite ("Suite." or "Prefix/Suite/0.  # TypeParam = int") followed by its cases
  # indented ("  Case" or "  Case/1  # GetParam() = 4").
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " +#.*" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^ ")
      if(suite STREQUAL "")
        continue()
      endif()
      string(STRIP "${line}" case)
      list(APPEND cases_${suite} "${case}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      string(MAKE_C_IDENTIFIER "${suite}" suite)
      set(name_${suite} "${CMAKE_MATCH_1}")
      list(APPEND suites ${suite})
    else()
      set(suite "")  # a line the program printed before its listing
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    set(name "${name_${suite}}")
    # A disabled case runs only where another test starts it by name.
    set(enabled "")
    foreach(case IN LISTS cases_${suite})
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND enabled "${case}")
      endif()
    endforeach()
    list(LENGTH enabled count)
    if(count EQUAL 0 OR name MATCHES "^DISABLED_")
      continue()
    endif()
    if(name IN_LIST split)
      # Slow cases, most of them waiting on programs they start (stations, readers, ffmpeg, an
      # X server): ctest starts them first and counts two of its slots for each, so a loaded
      # run does not stretch their waits past the tests' bounds.
      foreach(case IN LISTS enabled)
        vdl_entry("${name}.${case}" "${name}.${case}" 1 100 2)
        if("${name}.${case}" IN_LIST serial)
          vdl_entry_quote(q_name "${name}.${case}")
          string(APPEND script "set_tests_properties(${q_name} PROPERTIES RUN_SERIAL TRUE)\n")
        endif()
      endforeach()
    else()
      vdl_entry("${name}" "${name}.*" ${count} ${count} 1)
    endif()
  endforeach()

  file(WRITE "${out_file}" "${script}")
endfunction()
