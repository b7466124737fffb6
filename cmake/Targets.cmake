# mvl_library(NAME [DEPS targets...] [SYSTEM_DEPS libs...])
# One library per source folder, built from every .cpp in that folder.
function(mvl_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  else()
    # A folder whose code is headers only so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  endif()
endfunction()

# mvl_test_folder(NAME LABEL label [DEPS targets...] [SHARDS n]): one GoogleTest executable from every .cpp
# of the current test folder, for folders that several pieces of work add tests to.
function(mvl_test_folder name)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    mvl_test(${name} LABEL ${ARG_LABEL} SOURCES ${sources} DEPS ${ARG_DEPS} ENVIRONMENT ${ARG_ENVIRONMENT}
      SHARDS ${ARG_SHARDS})
    set(${name}_TESTS ${${name}_TESTS} PARENT_SCOPE)
  endif()
endfunction()

# mvl_test(NAME LABEL label SOURCES files... [DEPS targets...] [SHARDS n])
# A GoogleTest executable run by CTest, labelled with the folder it tests (ctest -L net). With SHARDS, a long
# program runs as n CTest tests NAME_1ofn ... NAME_nofn, each a share of its tests (GoogleTest's sharding),
# so that each stays well inside the time limit on a busy machine; the shares run one at a time, as the
# whole program did, since its tests share the runtime folder, the working folder and their addresses.
# The CTest names go to NAME_TESTS in the caller's scope.
function(mvl_test name)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mvl_leak_check GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM mvl_test_pch)
  # Each test program gets its own runtime folder: the window classes' cross-process locks live there, so
  # programs that run at the same time never see each other's windows.
  set(runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(environment "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;XDG_RUNTIME_DIR=${runtime_dir};${ARG_ENVIRONMENT}")
  if(ARG_SHARDS)
    set(tests)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      set(test ${name}_${shard}of${ARG_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      # A share that runs no test exits 0 like one whose tests all pass; GoogleTest's summary for it fails
      # it, so too many shares show. The exit code still fails a share with a failing test.
      set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600 RESOURCE_LOCK ${name}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};${environment}"
        FAIL_REGULAR_EXPRESSION "\\] 0 tests from 0 test suites ran\\.")
      list(APPEND tests ${test})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600 ENVIRONMENT "${environment}")
    set(tests ${name})
  endif()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# mvl_fuzz(NAME SOURCES files... [DEPS targets...] [RUNS n])
# A target that defines LLVMFuzzerTestOneInput and its seeds (tests/fuzz/FuzzSeeds.h). With MVL_FUZZ it is
# a libFuzzer program; otherwise it is linked with a small driver that feeds it its seeds and then a
# bounded stream of random and mutated inputs (RUNS, 20000 unless given: targets that write a file or talk
# to a loopback server per input take fewer, so each stays a few seconds), and the driver runs as a CTest
# test (label fuzz) under the sanitizers of the build.
function(mvl_fuzz name)
  cmake_parse_arguments(ARG "" "RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mvl_leak_check)
  if(MVL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE mvl_fuzz_driver)
    add_test(NAME ${name} COMMAND ${name} ${ARG_RUNS})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 600)
  endif()
endfunction()

# mvl_bench(NAME SOURCES files... [DEPS targets...]): a Google Benchmark program, built, not run by the tests.
function(mvl_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
