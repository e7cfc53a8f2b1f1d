# Project-wide build conventions: warnings, libraries from a folder, tests from a folder.

set(ZEP_WARNINGS
    -Wall -Wextra -Wnon-virtual-dtor -Wcast-qual -Wundef -Woverloaded-virtual
    -Wno-unused-parameter)

function(zep_apply_warnings target)
  target_compile_options(${target} PRIVATE ${ZEP_WARNINGS})
  if(ZEP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zep_add_library(NAME DIR <dir> [LIBS ...] [PUBLIC_INCLUDES ...])
# A shared library of every .cpp in DIR and its sub-folders (one a concern);
# new files need no edit here.
function(zep_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;PUBLIC_INCLUDES;SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_library(${name} SHARED ${sources} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDES} PRIVATE ${ARG_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  zep_apply_warnings(${name})
endfunction()

# zep_add_tests(PREFIX <prefix> DIR <dir> LIBS ... [DEFINITIONS ...] [HELPERS ...])
# One GoogleTest binary per <stem>_test.cpp in DIR, named <prefix>_<stem>_test.
# HELPERS are executables the tests start (found through ZEP_TEST_BIN_DIR);
# they are built before the tests.
function(zep_add_tests)
  if(NOT ZEP_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PREFIX;DIR" "LIBS;DEFINITIONS;HELPERS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${ARG_PREFIX}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} zep_test_support GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    if(ARG_HELPERS)
      add_dependencies(${target} ${ARG_HELPERS})
    endif()
    zep_apply_warnings(${target})
    gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 LABELS ${ARG_PREFIX}
      ENVIRONMENT "ZEP_TEST_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  endforeach()
endfunction()

# zep_add_benchmarks(DIR <dir> LIBS ...): one Google Benchmark binary per <stem>_bench.cpp.
function(zep_add_benchmarks)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${ARG_DIR}/*_bench.cpp)
  foreach(source ${benches})
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${stem} ${source})
    target_link_libraries(${stem} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
    zep_apply_warnings(${stem})
  endforeach()
endfunction()

# zep_add_fuzzers(PREFIX <prefix> DIR <dir> LIBS ...)
# One target <prefix>_<stem> per <stem>_fuzzer.cpp in DIR, with its seed corpus
# in <stem>_corpus/. With ZEP_FUZZ (the clang `fuzz` preset) each is a
# libFuzzer binary; otherwise it is linked to a replay driver and CTest replays
# the corpus, so the seeds run in every build and an empty corpus fails.
option(ZEP_FUZZ "Build libFuzzer targets (needs clang)" OFF)
function(zep_add_fuzzers)
  cmake_parse_arguments(ARG "" "PREFIX;DIR" "LIBS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${ARG_DIR}/*_fuzzer.cpp)
  foreach(source ${fuzzers})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${ARG_PREFIX}_${stem})
    string(REGEX REPLACE "_fuzzer$" "_corpus" corpus ${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    zep_apply_warnings(${target})
    if(ZEP_FUZZ)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY ZEP_FUZZERS "${target}|${ARG_DIR}/${corpus}")
    else()
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
      add_test(NAME ${target}_corpus COMMAND ${target} ${ARG_DIR}/${corpus})
      set_tests_properties(${target}_corpus PROPERTIES TIMEOUT 120 LABELS fuzz)
    endif()
  endforeach()
endfunction()

# Writes <build>/fuzzers.txt: one "target|corpus folder" line per fuzzer, read by scripts/fuzz.sh.
function(zep_write_fuzzer_list)
  get_property(list GLOBAL PROPERTY ZEP_FUZZERS)
  string(REPLACE ";" "\n" lines "${list}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${lines}\n")
endfunction()
