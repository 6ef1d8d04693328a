# The tallio program: command line and run control, template expansion and
# scan-file processing, on the tag table (tallio_tags) and the script host
# (tallio_script).
set(_tl ${CMAKE_CURRENT_SOURCE_DIR})

add_library(tallio_cli STATIC ${_tl}/tlgetopt.cpp)
target_include_directories(tallio_cli PUBLIC ${_tl})

gradex_test_suite(tallio_run_tests ${_tl}/tests/run LIBS tallio_cli)

# The generator of the example scan files (run by hand: see examples/README).
if(TARGET gradex_synth)
  add_executable(make_examples ${PROJECT_SOURCE_DIR}/examples/tools/make_examples.cpp)
  target_link_libraries(make_examples PRIVATE symgrade gradex_synth)
endif()
