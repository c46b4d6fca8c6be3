# Shared settings for every target of the project.

include(${CMAKE_CURRENT_LIST_DIR}/QuorlSuiteTests.cmake)

add_library(quorl_options INTERFACE)
target_compile_options(quorl_options INTERFACE -Wall -Wextra -Wpedantic)
# Qt has everything built position-independent, and GCC then keeps every
# call to a function of external linkage a call, in case a shared library
# replaces it. The project's libraries are static, so nothing can, and the
# compiler may inline one function of a source into another as it sees fit.
target_compile_options(quorl_options INTERFACE -fno-semantic-interposition)
target_compile_definitions(quorl_options INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QUORL_VERSION="${PROJECT_VERSION}")
if(QUORL_SANITIZE)
  # The sanitized build is the test build. Most of its compile time goes
  # into generating the code of template instances, which any optimisation
  # makes dearer (Clang's -O1 three times -O0, GCC's -O1 twice -Og), and
  # into debug information, of which the sanitizers' stack traces need only
  # the line tables (-g1) of the program's code. Under Clang the tests run
  # as fast unoptimised.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(quorl_options INTERFACE -O0)
    # A precompiled header without its time stamp can come from ccache.
    target_compile_options(quorl_options INTERFACE -Xclang -fno-pch-timestamp)
    # The tests never turn on the runtime check of stack use after return,
    # so the fake stack every function would otherwise be compiled for is
    # only code to generate.
    target_compile_options(quorl_options INTERFACE -fsanitize-address-use-after-return=never)
    # UndefinedBehaviorSanitizer checks the project's own code and leaves the
    # system's headers unchecked, as it leaves their libraries: the null and
    # alignment checks it put on every access in their inline and template
    # code were a tenth of the compile time, for code the tests only call.
    # The path is relative to the build folder, where every compile runs, as
    # ccache takes the other paths; ccache hashes the list's contents under
    # its older name, -fsanitize-blacklist.
    file(RELATIVE_PATH ignore_list ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_LIST_DIR}/undefined_behaviour_ignore.txt)
    target_compile_options(quorl_options INTERFACE -fsanitize-blacklist=${ignore_list})
  else()
    target_compile_options(quorl_options INTERFACE -Og)
  endif()
  # The tests' own code goes without: a report still names its functions
  # and gtest its file and line, and the test binaries, half the build,
  # compile a sixth faster.
  target_compile_options(quorl_options INTERFACE
    $<IF:$<PATH:IS_PREFIX,${PROJECT_SOURCE_DIR}/tests,$<TARGET_PROPERTY:SOURCE_DIR>>,-g0,-g1>
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quorl_options INTERFACE -fsanitize=address,undefined)
endif()

# Where mold is installed it links the test binaries, which carry the
# sanitizers and Qt, faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold QUORL_HAS_MOLD)
# Each segment starts on a page of its own: Debian 12's mold otherwise may
# begin the read-only-after-relocation range inside a page that is not
# mapped (a small thread-local section placed just before it), and the
# program fails to start with "cannot apply additional memory protection
# after relocation".
if(QUORL_HAS_MOLD)
  target_link_options(quorl_options INTERFACE -fuse-ld=mold -Wl,-z,separate-loadable-segments)
endif()

# Sources are compiled in batches of sixty-four: the headers they share are
# then read, and the templates and inline functions they share (the record
# types' containers, coroutines, std::function wrappers) generated, once per
# batch instead of once per source, which halves the compile time of the
# larger libraries and test binaries; thirty-two cost an eighth less than
# sixteen, and sixty-four a fifth less again than thirty-two. A batch
# is one translation unit, so its sources' anonymous namespaces are one:
# file-local functions of one name would overload each other, and a call
# could silently take the other source's helper. Every build therefore
# checks that no two batched sources of a target define file-local
# functions of the same name. A source whose file-local names must clash
# with another's is built on its own (SKIP_UNITY_BUILD_INCLUSION), and a
# target of many such sources says NO_UNITY.
# The types the project's headers declare, listed once for the checks of
# every target's batches.
set(QUORL_HEADER_TYPES ${CMAKE_BINARY_DIR}/header_types.txt)
function(quorl_list_header_types)
  if(TARGET quorl_header_types)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
  add_custom_command(OUTPUT ${QUORL_HEADER_TYPES}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/check_file_local_names.py --header-types
      ${PROJECT_SOURCE_DIR} ${QUORL_HEADER_TYPES}
    DEPENDS ${headers} ${PROJECT_SOURCE_DIR}/cmake/check_file_local_names.py ${PROJECT_SOURCE_DIR}/cmake/cxx_source_text.py
    COMMENT "Listing the types the project's headers declare"
    VERBATIM)
  add_custom_target(quorl_header_types DEPENDS ${QUORL_HEADER_TYPES})
endfunction()

# The largest batches take up to about 2 GB to compile under the
# sanitizers, so no more are compiled at once than the machine's memory
# holds at 2.5 GB each, however many cores it has.
cmake_host_system_information(RESULT quorl_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR quorl_batches_at_once "${quorl_memory_mib} / 2560")
if(quorl_batches_at_once LESS 1)
  set(quorl_batches_at_once 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS quorl_batches=${quorl_batches_at_once})

# A build configured with -DCMAKE_UNITY_BUILD=OFF compiles every source on
# its own, which shows a source that builds only because a neighbour in its
# batch includes what it uses; its sources' anonymous namespaces are apart,
# so the check of their names has nothing to guard there.
function(quorl_batch_sources name)
  if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 64 JOB_POOL_COMPILE quorl_batches)
  # A batch includes its sources, so GCC takes their file-local types for a
  # header's and warns wherever a coroutine frame holds one.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  quorl_list_header_types()
  set(checked ${CMAKE_CURRENT_BINARY_DIR}/${name}.file_local_names.checked)
  add_custom_command(OUTPUT ${checked}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/check_file_local_names.py
      ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/Unity ${checked} ${QUORL_HEADER_TYPES}
    DEPENDS $<FILTER:$<FILTER:$<TARGET_PROPERTY:${name},SOURCES>,INCLUDE,\\.cpp$>,EXCLUDE,_autogen/>
      ${PROJECT_SOURCE_DIR}/cmake/check_file_local_names.py ${PROJECT_SOURCE_DIR}/cmake/cxx_source_text.py ${QUORL_HEADER_TYPES}
    COMMENT "Checking that the batched sources of ${name} name their file-local functions apart"
    VERBATIM)
  add_custom_target(${name}_file_local_names DEPENDS ${checked})
  add_dependencies(${name}_file_local_names quorl_header_types)
  add_dependencies(${name} ${name}_file_local_names)
endfunction()

# quorl_build_alone(<source> ...): sources of the current folder kept out of
# the batches.
function(quorl_build_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# quorl_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [NO_UNITY] [OWN_HEADERS])
function(quorl_add_library name)
  cmake_parse_arguments(ARG "NO_UNITY;OWN_HEADERS" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC quorl_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # Nearly every source reads these through the project's own headers;
  # precompiled, they no longer cost each source their parse. The first
  # library made (the core, which every other links) builds them once for
  # all: a later library has its flags and definitions, and more of its own.
  # OWN_HEADERS builds them again for a library whose own libraries' flags
  # change the language the compiler reads.
  get_property(headers_owner GLOBAL PROPERTY QUORL_LIBRARY_HEADERS_OWNER)
  if(headers_owner AND NOT ARG_OWN_HEADERS)
    target_precompile_headers(${name} REUSE_FROM ${headers_owner})
  else()
    target_precompile_headers(${name} PRIVATE
      <QObject> <QString> <QUuid> <chrono> <functional> <map> <memory> <optional> <string> <vector>)
  endif()
  if(NOT headers_owner)
    set_property(GLOBAL PROPERTY QUORL_LIBRARY_HEADERS_OWNER ${name})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(NOT ARG_NO_UNITY)
    quorl_batch_sources(${name})
  endif()
endfunction()

# quorl_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT <s>]
#                [PROPERTIES <property> <value> ...] [ALONE <suite> ...]
#                [SUITE_PER_TEST | PROCESS_PER_CASE]): one gtest binary per
# area, sharing the main that owns the Qt application object; ctest runs
# several of its small suites as one test (quorl_add_suite_tests), each
# suite ALONE names in a process of its own, with SUITE_PER_TEST each
# suite as a test of its own, or with PROCESS_PER_CASE each case as a test
# in a process of its own. LABELS lets ctest pick or leave out a group of
# tests, PROPERTIES go to every test.
function(quorl_add_test name)
  cmake_parse_arguments(ARG "NO_UNITY;SUITE_PER_TEST;PROCESS_PER_CASE" "TIMEOUT"
    "SOURCES;LIBS;LABELS;PROPERTIES;ALONE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorl_test_support ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM quorl_test_support)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(NOT ARG_NO_UNITY)
    quorl_batch_sources(${name})
  endif()
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  list(APPEND properties ${ARG_PROPERTIES})
  if(ARG_PROCESS_PER_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties})
  elseif(ARG_SUITE_PER_TEST)
    quorl_add_suite_tests(${name} BATCH_CASES 1 PROPERTIES ${properties})
  else()
    quorl_add_suite_tests(${name} ALONE ${ARG_ALONE} PROPERTIES ${properties})
  endif()
endfunction()

# quorl_add_widget_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT <s>]
#                       [SUITE_PER_TEST]): a gtest binary whose main owns a
# QApplication, for tests of real widgets.
function(quorl_add_widget_test name)
  cmake_parse_arguments(ARG "NO_UNITY;SUITE_PER_TEST" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorl_widget_test_support ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM quorl_widget_test_support)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(NOT ARG_NO_UNITY)
    quorl_batch_sources(${name})
  endif()
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_SUITE_PER_TEST)
    quorl_add_suite_tests(${name} BATCH_CASES 1 PROPERTIES ${properties})
  else()
    quorl_add_suite_tests(${name} PROPERTIES ${properties})
  endif()
endfunction()
