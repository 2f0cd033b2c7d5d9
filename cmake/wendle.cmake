# Common settings for the project's own targets (generated code is compiled without them).
function(wendle_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# The program's own libraries and executables are compiled in unity batches as well
# (WENDLE_UNITY_BATCH files to a batch; see wendle_test below for why and for the one rule it
# asks of the code): on two cores this takes about a third off the time of a cold build, most of
# it the parsing and instantiation of gRPC's, libprotobuf's and nlohmann/json's headers that
# neighbouring files share. Sixteen files to a batch take about a tenth more off than eight and
# still rebuild a one-file change's batch within a minute. Code split into shards for the
# compiler's sake (the codec's structs) and generated code keep their own files.
set(WENDLE_UNITY_BATCH 16 CACHE STRING
  "Program files compiled together in one unity batch (0: all the files of a target)")
# wendle_unity_batches(<target> <default size> [<size>]): the target compiles in unity batches of
# the default size, or of <size>, for a target whose files share much of what they parse and
# instantiate; a default of 0 (every file of the target in one batch) overrides <size>.
function(wendle_unity_batches target default_size)
  set(size ${default_size})
  if(ARGC GREATER 2 AND default_size GREATER 0)
    set(size ${ARGV2})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
endfunction()

# wendle_unity(<target> [<batch size>]): the program's batches (WENDLE_UNITY_BATCH files each).
function(wendle_unity target)
  wendle_unity_batches(${target} ${WENDLE_UNITY_BATCH} ${ARGN})
endfunction()

# Code that only checks or measures the program (tests, benchmarks) carries line tables only
# (-g1): a backtrace still names functions, files and lines, and these files compile in about two
# thirds of the time that full debug information takes.
function(wendle_check_code_defaults target)
  wendle_defaults(${target})
  target_compile_options(${target} PRIVATE -g1)
endfunction()

# wendle_test_precompiled_header(<target> <libraries> <options> <header>...)
# Gives the test executable <target> a precompiled header of the headers given. Executables that
# ask for the same headers with the same extra options share one: it is compiled once, in a small
# target of its own, instead of once per executable (10 to 13 CPU-seconds each).
function(wendle_test_precompiled_header target libraries options)
  string(MD5 key "${ARGN}|${options}")
  string(SUBSTRING ${key} 0 12 key)
  set(shared wendle_test_pch_${key})
  if(NOT TARGET ${shared})
    set(source ${CMAKE_BINARY_DIR}/test_pch/${shared}.cpp)
    file(CONFIGURE OUTPUT ${source}
      CONTENT "// Compiled only for the precompiled header the test executables share.\n")
    add_library(${shared} OBJECT ${source})
    wendle_check_code_defaults(${shared})
    target_compile_options(${shared} PRIVATE -Og -pthread ${options})
    target_link_libraries(${shared} PRIVATE ${libraries} GTest::gtest GTest::gmock)
    target_precompile_headers(${shared} PRIVATE ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${shared})
endfunction()

# wendle_test(<name> SOURCES <file>... LIBS <library>... [PRECOMPILE <header>...]
#             [OPTIONS <compile option>...] [TEST_PROPERTIES <CTest property> <value>...]
#             [BATCH <files>] [OWN_MAIN])
# One GoogleTest executable per test folder; every test is registered with CTest. PRECOMPILE
# names the heavy headers most of the folder's files include (GoogleTest, gRPC, ...); they are
# compiled once into a precompiled header instead of once per file, shared by every test
# executable that names the same headers. OPTIONS are compile options of this executable beyond
# those of every test (its precompiled header is built with them too). TEST_PROPERTIES are set on
# each of its tests beside the five-minute timeout. BATCH: files to a unity batch, for a folder whose
# files all read the same heavy headers and fixtures (a batch then spends most of its time on them).
# OWN_MAIN: one of the SOURCES holds main(),
# in place of GoogleTest's.
#
# Test code is compiled at -Og, and in unity batches (WENDLE_TEST_UNITY_BATCH files to a batch):
# most of a test file's compile time goes to the headers and templates it shares with its
# neighbours (GoogleTest, gRPC, the generated messages, the fixtures), and a batch pays for them
# once: twelve files to a batch compile the test folders in about a quarter less time than six.
# The libraries under test keep the program's options. The files of a batch share one
# anonymous namespace, and adding a file moves the later ones into other batches, so every helper
# of a folder's test files needs a name no other file of the folder uses (prefix it with the
# file's subject, or put the file's helpers in a namespace named after the file). A build with
# -DWENDLE_TEST_UNITY_BATCH=0 puts each folder into one batch and shows every such clash at once.
set(WENDLE_TEST_UNITY_BATCH 12 CACHE STRING
  "Test files compiled together in one unity batch (0: all the files of a folder)")
include(GoogleTest)
function(wendle_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "BATCH" "SOURCES;LIBS;PRECOMPILE;OPTIONS;TEST_PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  wendle_check_code_defaults(${name})
  # -pthread for every test, as gRPC's and libprotobuf's targets give it to those that link them:
  # the tests then compile with the same flags and can share precompiled headers.
  target_compile_options(${name} PRIVATE -Og -pthread ${ARG_OPTIONS})
  wendle_unity_batches(${name} ${WENDLE_TEST_UNITY_BATCH} ${ARG_BATCH})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_PRECOMPILE)
    wendle_test_precompiled_header(${name} "${ARG_LIBS}" "${ARG_OPTIONS}" ${ARG_PRECOMPILE})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_TEST_PROPERTIES})
endfunction()
