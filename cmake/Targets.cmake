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

# mvl_test_folder(NAME LABEL label [DEPS targets...]): one GoogleTest executable from every .cpp of the
# current test folder, for folders that several pieces of work add tests to.
function(mvl_test_folder name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    mvl_test(${name} LABEL ${ARG_LABEL} SOURCES ${sources} DEPS ${ARG_DEPS} ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
endfunction()

# mvl_test(NAME LABEL label SOURCES files... [DEPS targets...])
# A GoogleTest executable run by CTest, labelled with the folder it tests (ctest -L net).
function(mvl_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mvl_leak_check GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM mvl_test_pch)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Each test program gets its own runtime folder: the window classes' cross-process locks live there, so
  # programs that run at the same time never see each other's windows.
  set(runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;XDG_RUNTIME_DIR=${runtime_dir};${ARG_ENVIRONMENT}")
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
