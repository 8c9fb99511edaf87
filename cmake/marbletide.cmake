# Shared helpers for every folder's CMakeLists.txt.

# Adds each listed folder that has a CMakeLists.txt (folders appear as their issues land).
function(mt_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/modules/${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct or nested subfolder of the current folder that has a CMakeLists.txt.
function(mt_add_all_subdirectories)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(dirs "")
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(SORT dirs)
  # A folder whose parent folder is added already is the parent's business.
  foreach(d IN LISTS dirs)
    set(skip FALSE)
    foreach(p IN LISTS dirs)
      string(FIND "${d}" "${p}/" pos)
      if(pos EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(NOT skip)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# A precompiled test framework header for the suites: parsing it (and the standard headers it
# pulls in) is most of a suite unit's compile time. Loading a precompiled header costs time in
# proportion to its size, so it holds only what nearly every suite unit includes; the library
# code gains too little from one to pay for it. A header serves only units with its own flags,
# so it is built once by a small host target with the suites' flags and reused by every suite.
function(mt_suite_pch target)
  if(NOT MT_PCH)
    return()
  endif()
  if(NOT TARGET mt_pch_suite)
    # Written only when missing: a new time on it would rebuild the header's host at each configure.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/mt_pch_suite.cpp CONTENT "")
    add_library(mt_pch_suite STATIC EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/mt_pch_suite.cpp)
    mt_suite_flags(mt_pch_suite)
    target_link_libraries(mt_pch_suite PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(mt_pch_suite PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM mt_pch_suite)
endfunction()

# Code that no fuzzer links carries no coverage for them (see MT_FUZZ): without it, it builds
# faster and its suites run faster. Without a target, for every target of the calling folder.
function(mt_no_fuzz_coverage)
  if(NOT MT_FUZZ)
    return()
  endif()
  if(ARGN)
    foreach(t IN LISTS ARGN)
      target_compile_options(${t} PRIVATE -fno-sanitize=fuzzer-no-link)
    endforeach()
  else()
    set_property(DIRECTORY APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# The flags of a suite's own units.
function(mt_suite_flags target)
  # The code under test keeps its optimisation; the suites themselves build faster without it.
  target_compile_options(${target} PRIVATE -O0)
  # A unity batch includes the suites' units, so gcc takes each unit's anonymous-namespace
  # fixture for one in a header and warns at every test of it; the fixtures are unit-local.
  if(MT_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # No fuzzer coverage in a suite's own code: it only guides the fuzzers through the libraries.
  if(MT_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  target_compile_definitions(${target} PRIVATE
    MT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MT_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    MT_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# mt_library(NAME [SOURCES a.cpp b.cpp] DEPS x y [PRIVATE_DEPS z])
# One library per folder; without SOURCES it takes every .cpp in the folder itself.
# The repository root is the include root ("engine/uti/uti_string.h").
function(mt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# mt_gtest(NAME SOURCES ... DEPS ... [TSAN] [TIMEOUT s] [SHARDS n] [LABELS ...])
# A GoogleTest suite run by ctest. TSAN marks suites that also run in the ThreadSanitizer pass;
# only those are built when MT_TSAN is on. ctest runs the program as SHARDS processes (default 1),
# each with its share of the cases: starting a process costs more than most cases, ten times
# more under the sanitizers. TIMEOUT bounds one case; a shard has three times that.
# With MT_CTEST_PER_CASE every case is a ctest test of its own, run in a process of its own.
option(MT_CTEST_PER_CASE "Register every test case with ctest, each run in its own process" OFF)
function(mt_gtest name)
  cmake_parse_arguments(A "TSAN" "TIMEOUT;SHARDS" "SOURCES;DEPS;LABELS" ${ARGN})
  # Under ThreadSanitizer only marked suites are built and run; the others stay defined (so
  # their folders may add to them) but out of the build.
  set(skip FALSE)
  if(MT_TSAN AND NOT A_TSAN)
    set(skip TRUE)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(skip)
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  if(A_TSAN)
    set_property(GLOBAL APPEND PROPERTY MT_TSAN_SUITES ${name})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  mt_suite_flags(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  mt_suite_pch(${name})
  set(labels ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels tsan)
  endif()
  if(skip)
    return()
  endif()
  if(MT_CTEST_PER_CASE)
    set(props ENVIRONMENT "MARBLETIDE_PLATFORM=headless" TIMEOUT ${A_TIMEOUT})
    if(labels)
      list(APPEND props LABELS "${labels}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
    return()
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  math(EXPR timeout "${A_TIMEOUT} * 3")
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(test ${name})
    if(A_SHARDS GREATER 1)
      math(EXPR n "${i} + 1")
      set(test ${name}.${n}of${A_SHARDS})
    endif()
    add_test(NAME ${test} COMMAND ${name})
    # The suites with most shards are the longest: they start first, so none is left running alone.
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} COST ${A_SHARDS}
      ENVIRONMENT "MARBLETIDE_PLATFORM=headless;GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}")
    if(labels)
      set_tests_properties(${test} PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
endfunction()

# mt_fuzzer(NAME SOURCES ... DEPS ...): a libFuzzer target; its committed seed corpus is the
# folder corpus/ beside its CMakeLists.txt. ./test replays the corpus, then fuzzes for a bounded time.
function(mt_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus\n")
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY MT_FUZZERS ${name})
endfunction()

# mt_benchmark(NAME SOURCES ... DEPS ...): a Google Benchmark program.
function(mt_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
endfunction()
