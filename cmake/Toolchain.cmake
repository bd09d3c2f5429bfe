# Compiler, linker, cache and sanitizer settings shared by every target.
# The cache's keys are made relative to the source root and leave the working folder out, so a
# clone in another folder (CI's fresh clone, a second work tree) hits what an earlier one cached.
find_program(KORVA_CCACHE ccache)
if(KORVA_CCACHE)
  # The test programs' precompiled header: the cache hashes the header's contents, not its time
  # stamps or the macros defined around it, and g++ preprocesses a unit to a reference to it
  # (-fpch-preprocess) when the cache looks at the preprocessed text.
  set(korvaLauncher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_MAXSIZE=40G ${KORVA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${korvaLauncher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${korvaLauncher})
endif()

find_program(KORVA_LLD ld.lld)
if(KORVA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra)
# CI (./korva test) builds with warnings as errors, so that none creeps back in; a build by hand
# leaves them warnings, so that a newer compiler's new warning does not stop it.
option(KORVA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(KORVA_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# Every build keeps line tables only (-g1): backtraces and profiles still name functions, files
# and lines, and a runtime unit compiles in about two thirds of the time full debug information
# takes. Sanitizer builds only run tests: they compile at -O1, which halves their compile time and
# keeps the sanitizers' stack traces readable.
if(KORVA_SANITIZE STREQUAL "")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
else()
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

if(KORVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # clang 14 compiles in the check of stack frames used after return by default but runs it
  # only when ASAN_OPTIONS asks (detect_stack_use_after_return), which no run here does: leaving
  # it out takes a sixteenth off a runtime unit's compile time and no check that runs.
  add_compile_options($<$<CXX_COMPILER_ID:Clang>:-fsanitize-address-use-after-return=never>)
  add_link_options(-fsanitize=address,undefined)
  set(KORVA_SYSTEM_ALLOCATOR ON CACHE BOOL "" FORCE)
elseif(KORVA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  # g++ notes every std::atomic_thread_fence it compiles as one the sanitizer cannot see: a note
  # on the tool, not on the code, and the sanitizer's tests are what report a race.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  add_link_options(-fsanitize=thread)
  set(KORVA_SYSTEM_ALLOCATOR ON CACHE BOOL "" FORCE)
elseif(NOT KORVA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KORVA_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The standard headers that nearly every unit of a target includes, parsed once by g++ into a
# precompiled header the target's units start from (about two seconds a unit at -O2). Only
# installed headers go in, so that the header holds no path of the clone but its own and the
# compiler cache's copy serves a clone in another folder (see the test programs' header,
# cmake/Tests.cmake). clang's builds parse them: its header would name the clone's own files.
# Extra headers (installed ones) may follow the target.
function(korva_precompile_standard_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits>
    <map> <memory> <mutex> <random> <set> <string> <thread> <unordered_map> <utility> <vector> ${ARGN})
  target_compile_options(${target} PRIVATE -fpch-preprocess)
endfunction()
