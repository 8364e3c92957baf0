# Precompiled headers shared between targets whose compile flags agree (REUSE_FROM): the
# first target of each kind builds the header and the others of that kind reuse it. A
# precompiled header is only taken with the flags it was made with, so the kinds are:
# the program code, the same with position-independent code, the same over the UI layer
# (Qt's flags and macros), and the test code of each of those (compiled lightly, with the
# test framework's headers).
# The test programs share one per kind with either compiler. The program code has them
# with clang only: clang reads a precompiled header lazily and saves about a quarter of
# a heavy file's time, while GCC loads all of it for each file, which at -O3 costs what
# the parsing it saves did.
# Targets register with vx_precompiled(); vx_share_precompiled_headers(), called once all
# targets exist, gives each its header.

# The headers most of our files include, directly or through our own headers.
set(VX_COMMON_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <functional> <list> <map> <memory> <mutex> <optional> <set>
    <string> <string_view> <thread> <tuple> <unordered_map> <utility> <vector>
    <boost/function.hpp> <boost/tuple/tuple.hpp>)
set(VX_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <chrono> <functional> <map> <memory>
    <set> <string> <thread> <vector>)

# vx_precompiled(target [HEADERS extra...]): the target takes the shared precompiled
# header of its kind; with extra headers (the UI layer's Qt headers) it has one of its own.
function(vx_precompiled name)
  cmake_parse_arguments(A "" "" "HEADERS" ${ARGN})
  get_property(targets GLOBAL PROPERTY VX_PRECOMPILED_TARGETS)
  if(NOT name IN_LIST targets)
    set_property(GLOBAL APPEND PROPERTY VX_PRECOMPILED_TARGETS ${name})
  endif()
  set_property(TARGET ${name} PROPERTY VX_OWN_HEADERS ${A_HEADERS})
endfunction()

# Whether the target links Qt, itself or through one of our libraries.
function(vx_links_qt out name)
  get_target_property(libs ${name} LINK_LIBRARIES)
  set(result FALSE)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^Qt6::")
      set(result TRUE)
    elseif(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        vx_links_qt(sub ${lib})
        if(sub)
          set(result TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(vx_share_precompiled_headers)
  get_property(targets GLOBAL PROPERTY VX_PRECOMPILED_TARGETS)
  foreach(name IN LISTS targets)
    get_target_property(type ${name} TYPE)
    get_target_property(pic ${name} POSITION_INDEPENDENT_CODE)
    get_target_property(test ${name} VX_TEST_CODE)
    get_target_property(own ${name} VX_OWN_HEADERS)
    if(test)
      set(kind test)
      set(headers ${VX_TEST_HEADERS})
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      set(kind code)
      set(headers ${VX_COMMON_HEADERS})
    else()
      continue()
    endif()
    vx_links_qt(qt ${name})
    if(qt)
      string(APPEND kind _ui)
    elseif(pic OR type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
      string(APPEND kind _pic)
    endif()
    # With GCC the compiler cache needs the precompiled header named in the preprocessed
    # text to take such files (scripts/build.sh sets its sloppiness).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -fpch-preprocess)
    endif()
    get_property(owner GLOBAL PROPERTY VX_PRECOMPILED_${kind})
    if(own)
      target_precompile_headers(${name} PRIVATE ${headers} ${own})
    elseif(owner)
      target_precompile_headers(${name} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${name} PRIVATE ${headers})
      set_property(GLOBAL PROPERTY VX_PRECOMPILED_${kind} ${name})
    endif()
  endforeach()
endfunction()
