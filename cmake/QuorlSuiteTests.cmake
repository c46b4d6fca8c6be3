# quorl_add_suite_tests(<target> [BATCH_CASES <n>] [ALONE <suite> ...]
#                       [PROPERTIES <property> <value> ...]):
# registers the gtest suites of a test binary as ctest tests, each of which
# runs its suites' cases in one process. A sanitized process takes longer
# to start and end than most cases take to run, so consecutive small
# suites share a process, up to about BATCH_CASES cases (by default
# QUORL_TEST_BATCH_CASES; 1 makes each suite a test of its own); the
# suites named by ALONE leave the process in a state the suites after them
# must not meet, so each runs in a process of its own. The
# suites are listed from the binary after each link, as
# gtest_discover_tests lists the cases; a failing test's output names its
# failing cases and their suites (gtest's summary, or the case a sanitizer
# stopped), and the test's timeout holds for its suites as a whole. Each
# sanitized process costs about a third of a second of processor time to
# start and end; forty cases to a process instead of fifteen halve the
# processes and take a ninth off the suite's time on two cores.
set(QUORL_TEST_BATCH_CASES 40)

function(quorl_add_suite_tests target)
  cmake_parse_arguments(ARG "" "BATCH_CASES" "ALONE;PROPERTIES" ${ARGN})
  if(NOT ARG_BATCH_CASES)
    set(ARG_BATCH_CASES ${QUORL_TEST_BATCH_CASES})
  endif()
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(list_script "${PROJECT_SOURCE_DIR}/cmake/QuorlSuiteTestsList.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_TARGET=${target}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "TEST_PROPERTIES=${ARG_PROPERTIES}"
      -D "TEST_BATCH_CASES=${ARG_BATCH_CASES}"
      -D "TEST_ALONE=${ARG_ALONE}"
      -D "TESTS_FILE=${tests_file}"
      -P "${list_script}"
    VERBATIM)
  # The tests are written again when the way they are grouped changes.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${list_script}")
  file(WRITE "${include_file}"
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
