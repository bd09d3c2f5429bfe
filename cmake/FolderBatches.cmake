# The runtime compiled one area folder per translation unit (KORVA_FOLDER_BATCHES), and the tests
# in batches of their test program (KORVA_TEST_BATCHES). The batch files are written here
# rather than by CMake's own unity build, whose files include each source by its absolute path:
# that path is part of what the compiler cache hashes, so a clone in another folder missed every
# batch. These include each source by its path below the source root (an include directory of
# the runtime), so every clone compiles the same text. A source with compile settings of its own
# is compiled on its own, as CMake's unity build does, unless its only settings are compile options:
# it then meets the sources of its group with the same options.

# Replaces the sources of target that have no settings of their own by batch files, one per
# group: the group of a source is what groupRegex matches of its path below the source root,
# or the whole batch when the regex is empty. With maxPerBatch above 0 a larger group is split,
# in path order, into as few batches of near-equal size as keep each at most that many files.
# Batch files are named <prefix>_<group>_cxx.cxx, or <prefix>_<group>_<n>_cxx.cxx when split.
function(korva_batch_sources target prefix groupRegex maxPerBatch comment)
  get_target_property(sources ${target} SOURCES)
  set(groups "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE)
    set(ownSettings FALSE)
    foreach(property COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES HEADER_FILE_ONLY
        SKIP_UNITY_BUILD_INCLUSION GENERATED)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(ownSettings TRUE)
      endif()
    endforeach()
    if(ownSettings)
      continue()
    endif()
    # Sources whose only settings of their own are compile options (the rigid-body library's
    # include folders) are batched with the sources of their group that have the same options.
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    file(RELATIVE_PATH inBuild ${CMAKE_BINARY_DIR} ${source})
    if(relative MATCHES "^\\.\\./" OR NOT inBuild MATCHES "^\\.\\./")
      continue()
    endif()
    if(groupRegex STREQUAL "")
      set(group all)
    else()
      string(REGEX MATCH "${groupRegex}" group "${relative}")
      string(REPLACE "/" "_" group "${group}")
    endif()
    if(NOT options STREQUAL "")
      string(MD5 optionsHash "${options}")
      string(SUBSTRING ${optionsHash} 0 8 optionsHash)
      string(APPEND group "_${optionsHash}")
    endif()
    if(NOT DEFINED members_${group})
      list(APPEND groups ${group})
      set(members_${group} "")
      set(options_${group} "${options}")
    endif()
    list(APPEND members_${group} ${relative})
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  foreach(group ${groups})
    set(members ${members_${group}})
    list(SORT members)
    list(LENGTH members count)
    set(batchCount 1)
    if(maxPerBatch GREATER 0 AND count GREATER maxPerBatch)
      math(EXPR batchCount "(${count} + ${maxPerBatch} - 1) / ${maxPerBatch}")
    endif()
    set(first 0)
    foreach(index RANGE 1 ${batchCount})
      # Batch n holds the members up to count * n / batchCount, so the sizes differ by one at most.
      math(EXPR end "${count} * ${index} / ${batchCount}")
      set(batchText "// ${comment}\n")
      foreach(position RANGE ${first} ${end})
        if(position LESS end)
          list(GET members ${position} relative)
          string(APPEND batchText "#include \"${relative}\"\n")
        endif()
      endforeach()
      set(first ${end})
      if(batchCount EQUAL 1)
        set(batch ${CMAKE_BINARY_DIR}/Unity/${prefix}_${group}_cxx.cxx)
      else()
        set(batch ${CMAKE_BINARY_DIR}/Unity/${prefix}_${group}_${index}_cxx.cxx)
      endif()
      # Rewritten only when its list changes, so a configure run recompiles nothing by itself.
      if(EXISTS ${batch})
        file(READ ${batch} oldText)
      else()
        set(oldText "")
      endif()
      if(NOT oldText STREQUAL batchText)
        file(WRITE ${batch} "${batchText}")
      endif()
      target_sources(${target} PRIVATE ${batch})
      if(NOT options_${group} STREQUAL "")
        set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS "${options_${group}}")
      endif()
    endforeach()
  endforeach()
endfunction()

if(KORVA_FOLDER_BATCHES)
  korva_batch_sources(KorvaFloor floor "^[^/]+/[^/.]+" 0 "The floor's sources of one area folder, compiled as one unit.")
  korva_batch_sources(KorvaObjects objects "^[^/]+/[^/.]+" 0 "The object layer's sources of one area folder, compiled as one unit.")
  korva_batch_sources(KorvaRuntime unity "^[^/]+/[^/.]+" 0 "The runtime's sources of one area folder, compiled as one unit.")
  # The data-folder builder, which every test program links: its files one by one took a twelfth
  # of a cold plain build's compile time; in two halves neither waits long for the other.
  korva_batch_sources(KorvaDataFolderBuilder builder "" 13 "The data-folder builder's sources, compiled as one unit.")
endif()

# The tests are batched too: the shared headers (the test framework, the runtime's widest
# headers), which dominate a test file's compile time, are parsed once per batch rather than once
# per file. A sanitizer build compiles each test program as one unit (a short compile at -O0). The
# plain build splits a program, in path order so that the files of a folder meet, into batches of
# at most KORVA_TEST_BATCH_FILES files: a 2-core build keeps both cores busy and no batch of a
# large program becomes the last compile the links wait for; batches of twenty. The benchmarks,
# at -O2, keep batches of ten. A file-local name must be unique within its test program, whatever the batches.
# KORVA_TEST_BATCHES follows KORVA_FOLDER_BATCHES (on in ./korva's and the sanitizer builds);
# -DKORVA_TEST_BATCHES=OFF compiles the tests file by file, quicker to rebuild one test file after
# an edit.
option(KORVA_TEST_BATCHES "Compile the tests in batches rather than file by file" ${KORVA_FOLDER_BATCHES})
set(KORVA_TEST_BATCH_FILES 20 CACHE STRING "Plain build: the most test files compiled as one unit")
set(KORVA_BENCHMARK_BATCH_FILES 10 CACHE STRING "The most benchmark files (at -O2) compiled as one unit")
if(KORVA_TEST_BATCHES)
  if(KORVA_SANITIZE STREQUAL "")
    set(korvaTestBatchFiles ${KORVA_TEST_BATCH_FILES})
  else()
    set(korvaTestBatchFiles 0)
  endif()
  get_property(korvaTestPrograms GLOBAL PROPERTY KORVA_TEST_PROGRAMS)
  foreach(target ${korvaTestPrograms})
    korva_batch_sources(${target} ${target} "" ${korvaTestBatchFiles} "Tests of one test program, compiled as one unit.")
    # g++ warns of a test whose fixture lives in an anonymous namespace of an included file, and
    # in a batch every test file is an included file.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endif()

# The benchmark program's files are batched as a test program's are: file by file, each of them
# parsed the same wide headers at -O2, a sixth of a cold plain build. The files listed here define
# file-local names that others define too, or need headers in an order of their own, so each is
# compiled on its own. Adding a benchmark file shifts the batches: a file whose names then clash
# with a neighbour's goes here too (or gets names of its own).
set(korvaBenchmarksCompiledAlone
  PlatformDependent/OSX/ScreenManagerOSXStandaloneBenchmarks.cpp
  Runtime/Allocator/DynamicHeapAllocatorBenchmarks.cpp
  Runtime/Allocator/TemporaryAllocatorBenchmarks.cpp
  Runtime/Camera/ForwardLightSelectionBenchmarks.cpp
  Runtime/Camera/RenderLoops/RenderLoopBenchmarks.cpp
  Runtime/Camera/SceneBenchmarks.cpp
  Runtime/Camera/ShadowMapBenchmarks.cpp
  Runtime/Filters/Mesh/MeshCompressionBenchmarks.cpp
  Runtime/Filters/Mesh/MeshRendererBatchingBenchmarks.cpp
  Runtime/Filters/Misc/TextMeshGenerator2Benchmarks.cpp
  Runtime/GfxDevice/TransformVertexBenchmarks.cpp
  Runtime/IMGUI/GUIStyleBenchmarks.cpp
  Runtime/Math/Matrix4x4Benchmarks.cpp
  Runtime/Misc/HierarchyBenchmarks.cpp
  Runtime/Serialize/SerializedFileBenchmarks.cpp
  Runtime/kinetra/human/humanposeBenchmarks.cpp
  # Shared with the test framework, which must keep compiling it: a batched source is marked as
  # a header for every target of the folder.
  Tests/Framework/TestBuildFolder.cpp
  )
if(KORVA_TEST_BATCHES AND TARGET KorvaBenchmarks)
  foreach(source ${korvaBenchmarksCompiledAlone})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} TARGET_DIRECTORY KorvaBenchmarks PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  # The benchmarks that see the rigid-body library's headers define names that clash too.
  foreach(source ${korvaBulletSources})
    if(source MATCHES "Benchmarks\\.cpp$")
      set_source_files_properties(${source} TARGET_DIRECTORY KorvaBenchmarks PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  korva_batch_sources(KorvaBenchmarks KorvaBenchmarks "" ${KORVA_BENCHMARK_BATCH_FILES} "Benchmarks of the benchmark program, compiled as one unit.")
  target_compile_options(KorvaBenchmarks PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
