# Run settings, tag table, regional settings and the tag filling from a
# loaded verification: the library the tallio program and the script host
# link.
add_library(tallio_tags STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tltypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tlmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tlregional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tltags.cpp)
target_include_directories(tallio_tags PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tallio_tags PUBLIC gradex_common_modules symgrade)

# The tests include a listing made by the core from synthesised sweeps.
if(TARGET gradex_synth)
  gradex_test_suite(tallio_tags_tests ${CMAKE_CURRENT_LIST_DIR}/tests/tags
                    LIBS tallio_tags gradex_synth)
  target_compile_definitions(tallio_tags_tests PRIVATE
    TALLIO_GRADEX_INI="${PROJECT_SOURCE_DIR}/gradex/gradex.ini"
    TALLIO_TAGS_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/tags/data")
endif()
