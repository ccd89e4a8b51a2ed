# Helpers shared by every folder's CMakeLists.

# Sanitizer settings every test runs with, however ctest is started.
# The leak checker reads the dynamic thread-local blocks that the address
# sanitizer records as __tls_get_addr hands them out; with this glibc, Qt's
# and Mesa's libraries leave entries that crash the checker's own thread at
# exit, depending on nothing more than the length of the environment. Not
# recording them keeps the check itself: memory reachable only from such a
# block would be reported as a leak, never hidden.
#
# Freed memory stays poisoned (a later use of it is reported) until 64 MB
# more has been freed: the sanitizer's own setting for small machines. Its
# larger default kept every test's pages fresh (a fault and a clearing for
# each) and cost a fifth of the tests' time.
set(VEXO_SANITIZER_ENV
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:quarantine_size_mb=64
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp)

# What every test program's sources are compiled with.
function(vexo_test_settings name)
  # A test's own sources are mostly GoogleTest's assertion macros, on which
  # the optimiser spends most of their compile time while the test gains
  # nothing: they build unoptimised (still instrumented); the code under test
  # keeps the build's optimisation.
  target_compile_options(${name} PRIVATE -O0)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VEXO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# The headers nearly every test includes, precompiled once for each kind of
# test program (parsing them was a good part of each test's compile). A
# precompiled header serves only sources compiled with exactly its flags and
# definitions, so it is made by a program that links what its tests link;
# the program's own tests see Qt's flags through the app library.
set(VEXO_TEST_PCH_HEADERS
  <algorithm> <cmath> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <memory> <numbers> <string> <vector> <gtest/gtest.h>
  "${CMAKE_SOURCE_DIR}/tests/support/message_capture.h"
  "${CMAKE_SOURCE_DIR}/platform/file.h"
  "${CMAKE_SOURCE_DIR}/document/vexodoc.h"
  "${CMAKE_SOURCE_DIR}/document/undo.h"
  "${CMAKE_SOURCE_DIR}/curves/figures/linefig.h"
  "${CMAKE_SOURCE_DIR}/history/parametr.h"
  "${CMAKE_SOURCE_DIR}/solids/solid.h")
set(VEXO_APP_TEST_PCH_HEADERS
  "${CMAKE_SOURCE_DIR}/tests/view3d_window/app_view_fixture.h"
  "${CMAKE_SOURCE_DIR}/app/boxes/ValueBoxes.h")

# The precompiled headers' program for tests that link `libs` (empty when
# that kind of test has none).
function(vexo_test_pch libs out)
  set(${out} "" PARENT_SCOPE)
  if("vexo_app" IN_LIST libs)
    set(kind app)
    set(headers ${VEXO_TEST_PCH_HEADERS} ${VEXO_APP_TEST_PCH_HEADERS})
  elseif(libs STREQUAL "vexo::model")
    set(kind model)
    set(headers ${VEXO_TEST_PCH_HEADERS})
  else()
    return()
  endif()
  set(pch vexo_test_pch_${kind})
  if(NOT TARGET ${pch})
    add_executable(${pch} ${CMAKE_SOURCE_DIR}/tests/support/pch_main.cpp)
    vexo_test_settings(${pch})
    target_link_libraries(${pch} PRIVATE ${libs} GTest::gtest)
    target_precompile_headers(${pch} PRIVATE ${headers})
  endif()
  set(${out} ${pch} PARENT_SCOPE)
endfunction()

# vexo_test(NAME SOURCES a.cpp b.cpp [LIBS x y] [ENV VAR=value ...] [OWN_DEFINITIONS]
#           [SHARDS n])
# One GoogleTest executable registered as one ctest test. A test that adds
# compile definitions of its own says OWN_DEFINITIONS: the shared
# precompiled headers would not fit its sources. A long program says SHARDS:
# it is registered as n ctest tests NAME_0 .. NAME_<n-1>, each running every
# n-th of its test cases (GoogleTest's own sharding), so that ctest spreads
# them over the cores and none runs long; VEXO_TEST_NAMES (in the caller's
# scope) lists the ctest names either way.
function(vexo_test name)
  cmake_parse_arguments(T "OWN_DEFINITIONS" "SHARDS" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vexo_test_settings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT T_OWN_DEFINITIONS)
    vexo_test_pch("${T_LIBS}" pch)
    if(pch)
      target_precompile_headers(${name} REUSE_FROM ${pch})
    endif()
  endif()
  # One entry per ctest test: "-" for the whole program, else a shard index.
  set(shards -)
  if(T_SHARDS AND T_SHARDS GREATER 1)
    math(EXPR last "${T_SHARDS} - 1")
    set(shards "")
    foreach(i RANGE ${last})
      list(APPEND shards ${i})
    endforeach()
  endif()
  set(names "")
  foreach(shard IN LISTS shards)
    if(shard STREQUAL "-")
      set(test ${name})
      set(shard_env "")
    else()
      set(test ${name}_${shard})
      set(shard_env GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${shard})
    endif()
    list(APPEND names ${test})
    add_test(NAME ${test} COMMAND ${name})
    # Tests never touch the user's own settings or cache, nor each other's:
    # the settings file is read once at start and written whole, so a test
    # running beside another that changes a setting (the debug dump file)
    # would otherwise start with that setting.
    set(home ${CMAKE_BINARY_DIR}/test-home/${test})
    file(MAKE_DIRECTORY ${home}/config ${home}/cache)
    set(env QT_QPA_PLATFORM=offscreen
        VEXO_CONFIG_DIR=${home}/config
        XDG_CONFIG_HOME=${home}/config
        XDG_CACHE_HOME=${home}/cache
        # Mesa's software renderer draws in the calling thread and keeps no
        # shader cache thread, so the leak checker never meets a driver
        # thread at exit.
        LP_NUM_THREADS=0
        MESA_SHADER_CACHE_DISABLE=true
        ${VEXO_SANITIZER_ENV}
        ${shard_env}
        ${T_ENV})
    # A test that waits for a click (a real message box left in its way)
    # fails after ten minutes instead of holding the whole run.
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  endforeach()
  set(VEXO_TEST_NAMES ${names} PARENT_SCOPE)
endfunction()

# vexo_bench(NAME SOURCES a.cpp [LIBS x y])
function(vexo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # The sanitizer build only checks that the benchmarks build; they are
  # timed in the release build.
  if(VEXO_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# vexo_fuzz(NAME SOURCES a.cpp CORPUS dir [LIBS x y] [ENV VAR=value ...])
# With VEXO_FUZZ the target is a libFuzzer binary; otherwise it is linked with
# a small driver that feeds it every file of the seed corpus, and that replay
# runs as a ctest test so the corpus keeps passing under the sanitizers.
function(vexo_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;ENV" ${ARGN})
  if(VEXO_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver is compiled once for all targets.
    if(NOT TARGET vexo_fuzz_replay)
      add_library(vexo_fuzz_replay STATIC ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
      target_compile_options(vexo_fuzz_replay PRIVATE -O0)
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE vexo_fuzz_replay)
    # Replaying the corpus exercises the instrumented model; the harness
    # itself needs no optimising, and is compiled as the tests are, so that
    # it takes their precompiled headers.
    vexo_test_settings(${name})
    vexo_test_pch("${F_LIBS}" pch)
    if(pch)
      # The headers were compiled with the test library's definitions; the
      # harness takes the same ones, or the compiler passes the headers over.
      target_compile_definitions(${name} PRIVATE
        $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
      target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
      target_precompile_headers(${name} REUSE_FROM ${pch})
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT VEXO_FUZZ)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT "${VEXO_SANITIZER_ENV};${F_ENV}")
  endif()
endfunction()
