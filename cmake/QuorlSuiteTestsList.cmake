# Writes the ctest tests of one test binary from the binary's own list of
# its cases (see QuorlSuiteTests.cmake): consecutive small suites share one
# test, until it holds about TEST_BATCH_CASES cases; a suite of that many
# cases or more is a test of its own, as is each suite TEST_ALONE names.
# Run after each link with TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR,
# TEST_PROPERTIES, TEST_BATCH_CASES, TEST_ALONE and TESTS_FILE set, and
# TEST_EMULATOR when the tests run under a program of their own, as the
# isolated-network ones do.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# A suite is a line of its own ending in a dot (a typed suite's line goes on
# with a comment); its cases follow, indented. A disabled case runs in no
# suite, as it ran in no test before; a disabled suite is left out whole.
set(suites "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND suites "${suite}")
      set(cases_of_${suite} 0)
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND DEFINED cases_of_${suite})
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR cases_of_${suite} "${cases_of_${suite}} + 1")
    endif()
  endif()
endforeach()

# Bracket arguments keep the names' and properties' characters as they are.
function(bracketed out)
  set(text "")
  foreach(value IN LISTS ARGN)
    string(APPEND text " [==[${value}]==]")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

bracketed(properties ${TEST_PROPERTIES})
set(command "")
if(TEST_EMULATOR)
  set(command "[==[${TEST_EMULATOR}]==] ")
endif()
set(script "")
# A test is named after its binary and every suite it runs, so that
# `ctest -R <suite>` finds it, and runs exactly those suites.
function(register_suites)
  list(JOIN ARGN "+" joined)
  set(name "${TEST_TARGET}.${joined}")
  set(filter "")
  set(cases 0)
  foreach(suite IN LISTS ARGN)
    list(APPEND filter "${suite}.*")
    math(EXPR cases "${cases} + ${cases_of_${suite}}")
  endforeach()
  list(JOIN filter ":" filter)
  string(APPEND script
    "add_test([==[${name}]==] ${command}[==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    # The larger tests start first when ctest has no times of its own yet.
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " COST ${cases}${properties})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

set(batch "")
set(batch_cases 0)
foreach(suite IN LISTS suites)
  set(cases ${cases_of_${suite}})
  if(cases EQUAL 0)
    continue()
  endif()
  if(cases GREATER_EQUAL TEST_BATCH_CASES OR suite IN_LIST TEST_ALONE)
    register_suites(${suite})
    continue()
  endif()
  math(EXPR together "${batch_cases} + ${cases}")
  if(together GREATER TEST_BATCH_CASES)
    register_suites(${batch})
    set(batch "")
    set(together ${cases})
  endif()
  list(APPEND batch "${suite}")
  set(batch_cases ${together})
endforeach()
if(batch)
  register_suites(${batch})
endif()
file(WRITE "${TESTS_FILE}" "${script}")
