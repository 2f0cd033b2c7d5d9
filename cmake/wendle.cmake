# Common settings for the project's own targets (generated code is compiled without them).
function(wendle_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# Code that only checks or measures the program (tests, benchmarks) carries line tables only
# (-g1): a backtrace still names functions, files and lines, and these files compile in about two
# thirds of the time that full debug information takes.
function(wendle_check_code_defaults target)
  wendle_defaults(${target})
  target_compile_options(${target} PRIVATE -g1)
endfunction()

# wendle_test(<name> SOURCES <file>... LIBS <library>... [PRECOMPILE <header>...])
# One GoogleTest executable per test folder; every test is registered with CTest. PRECOMPILE
# names the heavy headers most of the folder's files include (GoogleTest, gRPC, ...); they are
# compiled once into the executable's precompiled header instead of once per file.
include(GoogleTest)
function(wendle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRECOMPILE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  wendle_check_code_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
