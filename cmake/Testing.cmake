# gradex_test_suite(<name> <dir>... LIBS ...): every *_test.cpp in the <dir>s goes into
# one GoogleTest executable <name>, whose cases CTest discovers.  New test files need no
# CMake edit.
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
