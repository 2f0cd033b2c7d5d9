# Common settings for the project's own targets (generated code is compiled without them).
function(wendle_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# The program's own libraries and executables are compiled in unity batches as well (see
# wendle_test below for the one rule this asks of the code): most of a file's compile time is the
# parsing and instantiation of gRPC's, libprotobuf's, nlohmann/json's and the generated messages'
# headers that neighbouring files share, and a batch pays for it once. By default a target is one
# batch (WENDLE_UNITY_BATCH 0): against batches of sixteen files this took about a quarter off
# each of the targets it merged (the sidecar client 53 -> 36 CPU-seconds, the routes 79 -> 55), and
# a one-file change rebuilds its target's batch in one to two minutes (the engine's is the
# largest). A smaller size gives quicker rebuilds of one file at the cost of a slower cold build.
# Code split into shards for the compiler's sake (the codec's structs) and generated code keep
# their own files.
set(WENDLE_UNITY_BATCH 0 CACHE STRING
  "Program files compiled together in one unity batch (0: all the files of a target)")
# wendle_unity_batches(<target> <size>): the target compiles in unity batches of <size> files (0:
# one batch). The batches are written at the end of the folder's CMakeLists.txt, once every source
# and source property is known: every C++ source of the target but those that CMake's own unity
# build leaves out (SKIP_UNITY_BUILD_INCLUSION, generated, header-only, or with options,
# definitions or include folders of their own). Each batch includes its files by paths relative to
# itself, not by absolute path as CMake's unity files do, so that a batch reads the same in every
# clone of the project and the compiler cache serves a clone in another folder.
function(wendle_unity_batches target size)
  set_target_properties(${target} PROPERTIES WENDLE_UNITY ON WENDLE_UNITY_BATCH_SIZE ${size})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL wendle_write_unity_batches [[${target}]])")
endfunction()

function(wendle_write_unity_batches target)
  get_target_property(unity ${target} WENDLE_UNITY)
  if(NOT unity)
    return()
  endif()
  get_target_property(size ${target} WENDLE_UNITY_BATCH_SIZE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batched)
  set(kept)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    set(own_file FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS
                     COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} ${property})
      if(value)
        set(own_file TRUE)
      endif()
    endforeach()
    if(own_file)
      list(APPEND kept ${source})
    else()
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count EQUAL 0)
    return()
  endif()
  if(size EQUAL 0)
    set(size ${count})
  endif()
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(index 0)
  set(batch 0)
  set(content "")
  set(batch_files)
  foreach(path IN LISTS batched)
    file(RELATIVE_PATH relative ${batch_dir} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR index "${index} + 1")
    math(EXPR filled "${index} % ${size}")
    if(filled EQUAL 0 OR index EQUAL count)
      set(batch_file ${batch_dir}/unity_${batch}.cxx)
      file(CONFIGURE OUTPUT ${batch_file} CONTENT "// Generated. Do not edit.\n${content}" @ONLY)
      list(APPEND batch_files ${batch_file})
      set(content "")
      math(EXPR batch "${batch} + 1")
    endif()
  endforeach()
  # The batched files leave the target (rather than being marked header-only, which would hold for
  # every target of the folder, and some files are compiled into two).
  list(APPEND kept ${batch_files})
  set_target_properties(${target} PROPERTIES SOURCES "${kept}")
endfunction()

# wendle_unity(<target>): the program's batches (WENDLE_UNITY_BATCH files each).
function(wendle_unity target)
  wendle_unity_batches(${target} ${WENDLE_UNITY_BATCH})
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
    target_compile_options(${shared} PRIVATE -O0 -pthread ${options})
    target_link_libraries(${shared} PRIVATE ${libraries} GTest::gtest GTest::gmock)
    target_precompile_headers(${shared} PRIVATE ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${shared})
endfunction()

# wendle_test(<name> SOURCES <file>... LIBS <library>... [PRECOMPILE <header>...]
#             [OPTIONS <compile option>...] [TEST_PROPERTIES <CTest property> <value>...]
#             [OWN_MAIN])
# One GoogleTest executable per test folder; every test is registered with CTest. PRECOMPILE
# names the heavy headers most of the folder's files include (GoogleTest, gRPC, ...); they are
# compiled once into a precompiled header instead of once per file, shared by every test
# executable that names the same headers. OPTIONS are compile options of this executable beyond
# those of every test (its precompiled header is built with them too). TEST_PROPERTIES are set on
# each of its tests beside the five-minute timeout. OWN_MAIN: one of the SOURCES holds main(), in
# place of GoogleTest's.
#
# Test code is compiled unoptimised (the tests spend their time in the code under test and in the
# processes they start; against -Og this took about a tenth off the command and editor batches),
# and a folder in one unity batch (WENDLE_TEST_UNITY_BATCH 0): most of a test file's compile time
# goes to the headers and templates it shares with its neighbours (GoogleTest, gRPC, the generated
# messages, the fixtures), and a batch pays for them once; one batch of a folder took about a fifth
# less than two or three (the command tests 92 -> 69 CPU-seconds, the editor tests 120 -> 95). The
# libraries under test keep the program's options.
# The files of a batch share one anonymous namespace, so every helper of a folder's test files
# needs a name no other file of the folder uses (prefix it with the file's subject, or put the
# file's helpers in a namespace named after the file).
set(WENDLE_TEST_UNITY_BATCH 0 CACHE STRING
  "Test files compiled together in one unity batch (0: all the files of a folder)")
include(GoogleTest)
function(wendle_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS;PRECOMPILE;OPTIONS;TEST_PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  wendle_check_code_defaults(${name})
  # -pthread for every test, as gRPC's and libprotobuf's targets give it to those that link them:
  # the tests then compile with the same flags and can share precompiled headers.
  target_compile_options(${name} PRIVATE -O0 -pthread ${ARG_OPTIONS})
  wendle_unity_batches(${name} ${WENDLE_TEST_UNITY_BATCH})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_PRECOMPILE)
    wendle_test_precompiled_header(${name} "${ARG_LIBS}" "${ARG_OPTIONS}" ${ARG_PRECOMPILE})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_TEST_PROPERTIES})
endfunction()
