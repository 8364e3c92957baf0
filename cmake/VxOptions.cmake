# Compiler warnings, sanitizers and fuzzing instrumentation shared by every target.
add_compile_options(-Wall -Wextra)
# GCC warns of a type that uses one of the anonymous namespace when it is declared in an
# included file, as a header would be shared; a file compiled in a batch (below) is one.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
# Every symbol is bound at start: a symbol bound on its first call saves all vector
# registers on the stack of the calling thread, and they may still hold bytes a copy of a
# password went through (it also makes the relocated tables read-only, full RELRO).
add_link_options(-Wl,-z,now)
# LLVM's linker, where the machine has it, links a test program three to four times as
# fast as the system's; the build links some fifty programs.
find_program(VX_LLD ld.lld)
if(VX_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Our threads (message core, dispatcher timer thread, API library threads).
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
link_libraries(Threads::Threads)

if(VX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VX_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VxPrecompiled.cmake)

# vx_library(name SOURCES... [DEPS ...]): the static library of one src/ folder.
function(vx_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  # Most of a file's compile time goes to the headers it includes: the library's files
  # are compiled a few at a time as one, so those headers are read once per batch.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  vx_precompiled(${name})
endfunction()

# vx_light_test_code(target): the test code of a program is not optimised (the code under
# test keeps the build's own optimisation, in its libraries), and the test framework's and
# the standard library's headers are parsed once, from the precompiled header the test
# programs share. Test code is half of what the build compiles: unoptimised it compiles in
# about 0.6 of the time it takes at -O1, and it checks no less.
function(vx_light_test_code name)
  target_compile_options(${name} PRIVATE -O0)
  set_property(TARGET ${name} PROPERTY VX_TEST_CODE TRUE)
  vx_precompiled(${name})
endfunction()

# vx_link_test_driver(target): a test or benchmark over the UI layer (one that links Qt)
# links the test-support library's driver of windows, vxtestsupport (tests/support); no
# shipped program does.
function(vx_link_test_driver name)
  vx_links_qt(qt ${name})
  if(qt)
    target_link_libraries(${name} PRIVATE vxtestsupport)
  endif()
endfunction()

# vx_test(name SOURCES... DEPS ... [LABELS ...]): one GoogleTest executable registered
# with CTest, one CTest test per test case. The label "timezone" marks tests that CI
# runs again under a second time zone. Windows of tests are off-screen unless a test
# chooses a display itself: the program never falls back to off-screen on its own.
function(vx_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  vx_link_test_driver(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  vx_light_test_code(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS "${A_LABELS}")
endfunction()

# vx_bench(name SOURCES... DEPS ... [BROKER]): one Google Benchmark program. Those of
# the terminal's code run with the heap set up as the terminal sets it up; BROKER ones
# measure the simulated broker, which keeps the C library's own.
function(vx_bench name)
  cmake_parse_arguments(A "BROKER" "" "SOURCES;DEPS" ${ARGN})
  if(A_BROKER)
    add_executable(${name} ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:vx_bench_one_heap>)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} vxplatform benchmark::benchmark benchmark::benchmark_main)
  vx_link_test_driver(${name})
  vx_precompiled(${name})
endfunction()

# vx_fuzz(name SOURCES... DEPS ...): one libFuzzer target.
function(vx_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VX_FUZZ_TARGETS ${name})
  vx_precompiled(${name})
endfunction()

# vx_program(name SOURCES... DEPS ...): a program of the terminal, built into the program folder.
function(vx_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VX_PROGRAM_DIR})
  add_dependencies(${name} vx_resources)
  vx_precompiled(${name})
endfunction()
