# gradex_test_suite(<name> <dir> LIBS ...): every *_test.cpp under <dir> goes into one
# GoogleTest executable <name>, whose cases CTest discovers.  New test files need no
# CMake edit.
function(gradex_test_suite name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_test.c)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gradex_gtest_main GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
