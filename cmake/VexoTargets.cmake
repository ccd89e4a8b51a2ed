# Helpers shared by every folder's CMakeLists.

# Sanitizer settings every test runs with, however ctest is started.
set(VEXO_SANITIZER_ENV
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp)

# vexo_test(NAME SOURCES a.cpp b.cpp [LIBS x y] [ENV VAR=value ...])
# One GoogleTest executable registered as one ctest test.
function(vexo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VEXO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    VEXO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  # Tests never touch the user's own settings or cache.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home/config ${CMAKE_BINARY_DIR}/test-home/cache)
  set(env QT_QPA_PLATFORM=offscreen
      VEXO_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-home/config
      XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config
      XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache
      # Mesa's software renderer draws in the calling thread and keeps no
      # shader cache thread, so the leak checker never meets a driver
      # thread at exit.
      LP_NUM_THREADS=0
      MESA_SHADER_CACHE_DISABLE=true
      ${VEXO_SANITIZER_ENV}
      ${T_ENV})
  # A test that waits for a click (a real message box left in its way)
  # fails after ten minutes instead of holding the whole run.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# vexo_bench(NAME SOURCES a.cpp [LIBS x y])
function(vexo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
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
    add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT VEXO_FUZZ)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT "${VEXO_SANITIZER_ENV};${F_ENV}")
  endif()
endfunction()
