# quorl_add_suite_tests(<target> [PROPERTIES <property> <value> ...]):
# registers one ctest test per gtest suite of a test binary, which runs the
# suite's cases in one process. A sanitized process takes longer to start
# than most cases take to run, so a process per case cost the test run more
# than the cases themselves. The suites are listed from the binary after
# each link, as gtest_discover_tests lists the cases; a failing suite's
# output names its failing cases (gtest's summary, or the case a sanitizer
# stopped), and the test's timeout holds for the suite as a whole.
function(quorl_add_suite_tests target)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_TARGET=${target}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "TEST_PROPERTIES=${ARG_PROPERTIES}"
      -D "TESTS_FILE=${tests_file}"
      -P "${PROJECT_SOURCE_DIR}/cmake/QuorlSuiteTestsList.cmake"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
