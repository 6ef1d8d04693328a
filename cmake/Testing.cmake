# gradex_test_suite(<name> <dir>... LIBS ...): every *_test.cpp in the <dir>s goes into
# one GoogleTest executable <name>, whose cases CTest discovers.  New test files need no
# CMake edit.
#
# With GRADEX_TEST_SHARDS above 0 CTest runs each executable as that many GoogleTest
# shards instead of one process per case.  A sanitizer build spends about a third of a
# second starting each process, more than most cases take; a shard pays it once.  Each
# shard writes its cases' results to ${GRADEX_TEST_RESULTS}/<name>-<shard>.xml, where
# the test script counts the cases.
set(GRADEX_TEST_SHARDS 0 CACHE STRING "Run each test executable as this many CTest shards (0: one CTest test per case)")
set(GRADEX_TEST_RESULTS ${CMAKE_BINARY_DIR}/gtest-results)

function(gradex_test_shards name)
  math(EXPR _last "${GRADEX_TEST_SHARDS} - 1")
  foreach(shard RANGE ${_last})
    add_test(NAME ${name}.shard${shard}
             COMMAND ${name} --gtest_output=xml:${GRADEX_TEST_RESULTS}/${name}-${shard}.xml)
    set_tests_properties(${name}.shard${shard} PROPERTIES TIMEOUT 1200
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${GRADEX_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

function(gradex_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(_patterns "")
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    list(APPEND _patterns ${dir}/*_test.cpp ${dir}/*_test.c)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_patterns})
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gradex_gtest_main GTest::gtest GTest::gmock)
  # An optimised build compiles the test files themselves at -O1 (the code
  # under test keeps its own level): most of their compile time goes into
  # optimising GoogleTest's expanded assertions, which the runs do not need.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  # GoogleTest's header, parsed once per executable rather than per file.
  target_precompile_headers(${name} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  if(GRADEX_TEST_SHARDS GREATER 0)
    gradex_test_shards(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
