# Project-wide build conventions: warnings, libraries from a folder and their
# installation, tests from a folder.

include(GNUInstallDirs)

set(ZEP_WARNINGS
    -Wall -Wextra -Wnon-virtual-dtor -Wcast-qual -Wundef -Woverloaded-virtual
    -Wno-unused-parameter)

function(zep_apply_warnings target)
  target_compile_options(${target} PRIVATE ${ZEP_WARNINGS})
  if(ZEP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zep_no_interposition(<target>): a shared library's calls to its own
# functions may be inlined and bind inside it at link time (no PLT); nothing
# of ours is meant to be replaced from outside the library. Data is not
# bound early, so objects of inline functions stay one per process.
function(zep_no_interposition target)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# zep_add_library(NAME DIR <dir> [LOADED_AT_RUN_TIME] [LIBS ...] [PUBLIC_INCLUDES ...] [SOURCES ...]
#                 [PUBLIC_HEADERS ...])
# A shared library of every .cpp in DIR and its sub-folders (one a concern);
# LOADED_AT_RUN_TIME: its callers open it (CSharedLibrary), so hosts do not link it;
# new files need no edit here. It is
# installed with its public headers (zep_install_library): PUBLIC_HEADERS, or
# by default export/iface/<NAME> when that folder exists, else DIR when it
# lies inside one of the PUBLIC_INCLUDES roots (the platform layers).
function(zep_add_library name)
  cmake_parse_arguments(ARG "LOADED_AT_RUN_TIME" "DIR" "LIBS;PUBLIC_INCLUDES;SOURCES;PUBLIC_HEADERS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_library(${name} SHARED ${sources} ${ARG_SOURCES})
  foreach(root ${ARG_PUBLIC_INCLUDES})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${root}>)
  endforeach()
  target_include_directories(${name} PRIVATE ${ARG_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  zep_apply_warnings(${name})
  zep_no_interposition(${name})
  set(headers ${ARG_PUBLIC_HEADERS})
  if(NOT headers)
    if(EXISTS ${CMAKE_SOURCE_DIR}/export/iface/${name})
      set(headers ${CMAKE_SOURCE_DIR}/export/iface/${name})
    else()
      set(headers ${ARG_DIR})
    endif()
  endif()
  if(ARG_LOADED_AT_RUN_TIME)
    set_target_properties(${name} PROPERTIES ZEP_LOADED_AT_RUN_TIME TRUE)
  endif()
  zep_install_library(${name} ROOTS ${CMAKE_SOURCE_DIR}/export/iface ${ARG_PUBLIC_INCLUDES} HEADER_DIRS ${headers})
endfunction()

# zep_install_library(<name> ROOTS <include roots...> HEADER_DIRS <folders...>)
# Gives the library its version and soname and installs it into the export
# set of the CMake package (lib/cmake/Zep, target Zep::<name>) and into the
# pkg-config file zep.pc. Each header folder that lies inside one of ROOTS is
# installed under include/zep/ at its path below that root, so hosts include
# it as in the source tree; *_impl.h and *_posix.h stay private.
set(ZEP_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zep)
function(zep_install_library name)
  cmake_parse_arguments(ARG "" "" "ROOTS;HEADER_DIRS" ${ARGN})
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                           INSTALL_RPATH "$ORIGIN")
  target_include_directories(${name} INTERFACE $<INSTALL_INTERFACE:${ZEP_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} INTERFACE cxx_std_17)
  install(TARGETS ${name} EXPORT ZepTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  get_target_property(loaded ${name} ZEP_LOADED_AT_RUN_TIME)
  if(NOT loaded)
    set_property(GLOBAL APPEND PROPERTY ZEP_INSTALLED_LIBRARIES ${name})
  endif()
  foreach(dir ${ARG_HEADER_DIRS})
    foreach(root ${ARG_ROOTS})
      cmake_path(IS_PREFIX root "${dir}" NORMALIZE inside)
      if(inside)
        cmake_path(RELATIVE_PATH dir BASE_DIRECTORY "${root}" OUTPUT_VARIABLE below)
        zep_install_header_folder(${dir} ${ZEP_INSTALL_INCLUDEDIR}/${below})
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# The headers (*.h, *.def) of `dir` and its sub-folders into `destination`,
# but the private *_impl.h and *_posix.h. Generated folders are copied as
# they are at install time; in the source tree each header is named.
function(zep_install_header_folder dir destination)
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE generated)
  if(generated)
    install(DIRECTORY ${dir}/ DESTINATION ${destination} FILES_MATCHING PATTERN "*.h" PATTERN "*.def")
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h ${dir}/*.def)
  list(FILTER headers EXCLUDE REGEX "_(impl|posix)\\.h$")
  foreach(header ${headers})
    cmake_path(GET header PARENT_PATH below)
    install(FILES ${dir}/${header} DESTINATION ${destination}/${below})
  endforeach()
endfunction()

# Writes and installs the CMake package and zep.pc for the libraries that
# zep_install_library registered. Called once, after every library.
function(zep_install_package)
  include(CMakePackageConfigHelpers)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Zep)
  install(EXPORT ZepTargets NAMESPACE Zep:: DESTINATION ${package_dir})
  configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/ZepConfig.cmake.in ${CMAKE_BINARY_DIR}/ZepConfig.cmake
                                INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZepConfigVersion.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/ZepConfig.cmake ${CMAKE_BINARY_DIR}/ZepConfigVersion.cmake
          DESTINATION ${package_dir})

  # Libraries in reverse order of definition: each before those it links to;
  # those loaded at run time are not linked.
  get_property(libraries GLOBAL PROPERTY ZEP_INSTALLED_LIBRARIES)
  list(REVERSE libraries)
  list(TRANSFORM libraries PREPEND "-l")
  string(JOIN " " ZEP_PC_LIBS ${libraries})
  # The prefix is found from the file's own place, so a copy installed with
  # `cmake --install --prefix` anywhere describes itself.
  file(RELATIVE_PATH ZEP_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/zep.pc.in ${CMAKE_BINARY_DIR}/zep.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zep.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# zep_add_tests(PREFIX <prefix> DIR <dir> LIBS ... [DEFINITIONS ...] [HELPERS ...])
# One GoogleTest binary per <stem>_test.cpp in DIR and its sub-folders (one a
# concern, as in the libraries), named <prefix>_<stem>_test.
# HELPERS are executables the tests start (found through ZEP_TEST_BIN_DIR);
# they are built before the tests.
function(zep_add_tests)
  if(NOT ZEP_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PREFIX;DIR" "LIBS;DEFINITIONS;HELPERS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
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

# zep_add_benchmarks(DIR <dir> LIBS ... [SKIP <stem>...]): one Google Benchmark
# binary per <stem>_bench.cpp, except those named in SKIP.
function(zep_add_benchmarks)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;SKIP" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${ARG_DIR}/*_bench.cpp)
  foreach(source ${benches})
    get_filename_component(stem ${source} NAME_WE)
    if(stem IN_LIST ARG_SKIP)
      continue()
    endif()
    add_executable(${stem} ${source})
    target_link_libraries(${stem} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
    zep_apply_warnings(${stem})
  endforeach()
endfunction()

# zep_add_fuzzers(PREFIX <prefix> DIR <dir> LIBS ...)
# One target <prefix>_<stem> per <stem>_fuzzer.cpp in DIR and its sub-folders,
# with its seed corpus in <stem>_corpus/ beside it. With ZEP_FUZZ (the clang `fuzz` preset) each is a
# libFuzzer binary; otherwise it is linked to a replay driver and CTest replays
# the corpus, so the seeds run in every build and an empty corpus fails.
option(ZEP_FUZZ "Build libFuzzer targets (needs clang)" OFF)
function(zep_add_fuzzers)
  cmake_parse_arguments(ARG "" "PREFIX;DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS ${ARG_DIR}/*_fuzzer.cpp)
  foreach(source ${fuzzers})
    get_filename_component(stem ${source} NAME_WE)
    get_filename_component(folder ${source} DIRECTORY)
    set(target ${ARG_PREFIX}_${stem})
    string(REGEX REPLACE "_fuzzer$" "_corpus" corpus ${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    zep_apply_warnings(${target})
    if(ZEP_FUZZ)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY ZEP_FUZZERS "${target}|${folder}/${corpus}")
    else()
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
      add_test(NAME ${target}_corpus COMMAND ${target} ${folder}/${corpus})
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
