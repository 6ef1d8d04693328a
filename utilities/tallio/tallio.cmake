# The tallio program: command line and run control, template expansion and
# scan-file processing, on the tag table (tallio_tags) and the script host
# (tallio_script).
set(_tl ${CMAKE_CURRENT_SOURCE_DIR})

add_library(tallio_run STATIC
  ${_tl}/tlgetopt.cpp ${_tl}/tllines.cpp ${_tl}/tlpaths.cpp ${_tl}/tloutput.cpp ${_tl}/tltemplate.cpp
  ${_tl}/tlscripthook.cpp ${_tl}/tlopen.cpp ${_tl}/tlopts.cpp ${_tl}/tlinit.cpp ${_tl}/tlprocess.cpp
  ${_tl}/tlmain.cpp)
target_include_directories(tallio_run PUBLIC ${_tl})
# The files a run reads, gathered before any output is written.
target_sources(tallio_run PRIVATE ${_tl}/tlinputs.cpp)
target_link_libraries(tallio_run PUBLIC tallio_tags symgrade gradex_platform)
if(TARGET tallio_script)
  target_link_libraries(tallio_run PUBLIC tallio_script)
  target_compile_definitions(tallio_run PRIVATE TALLIO_HAVE_SCRIPT_HOST)
endif()

# The program, with the shipped core configuration beside it (tallio reads
# gradex.ini from its own folder when -c is not given).
add_executable(tallio ${_tl}/tallio.cpp)
target_link_libraries(tallio PRIVATE tallio_run)
add_custom_command(TARGET tallio POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/gradex/gradex.ini
          $<TARGET_FILE_DIR:tallio>/gradex.ini)

# The generator of the example scan files (see examples/README.md).
if(TARGET gradex_synth)
  add_executable(make_examples ${PROJECT_SOURCE_DIR}/examples/tools/make_examples.cpp)
  target_link_libraries(make_examples PRIVATE symgrade gradex_synth)
endif()

gradex_test_suite(tallio_run_tests ${_tl}/tests/run LIBS tallio_run)
if(TARGET tallio_run_tests)
  add_dependencies(tallio_run_tests tallio)
  target_compile_definitions(tallio_run_tests PRIVATE
    TALLIO_EXE="$<TARGET_FILE:tallio>" GRADEX_INI="${PROJECT_SOURCE_DIR}/gradex/gradex.ini"
    TALLIO_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  if(TARGET make_examples)
    add_dependencies(tallio_run_tests make_examples)
    target_compile_definitions(tallio_run_tests PRIVATE MAKE_EXAMPLES="$<TARGET_FILE:make_examples>")
  endif()
endif()

# The main job: the example report compared with the expected one.
add_test(NAME tallio_example_report
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C
          bash -c "set -o pipefail; \"$0\" \"$1\" | diff -u \"$2\" -"
          ${PROJECT_SOURCE_DIR}/examples/run-report $<TARGET_FILE:tallio>
          ${PROJECT_SOURCE_DIR}/examples/expected-report.txt)

# Report generation against the bare load of the same scan files.
if(GRADEX_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(tallio_bench ${PROJECT_SOURCE_DIR}/bench/tallio_bench.cpp)
  target_link_libraries(tallio_bench PRIVATE symgrade benchmark::benchmark)
  add_dependencies(tallio_bench tallio)
  target_compile_definitions(tallio_bench PRIVATE
    TALLIO_EXE="$<TARGET_FILE:tallio>" GRADEX_INI="${PROJECT_SOURCE_DIR}/gradex/gradex.ini"
    TALLIO_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
endif()
