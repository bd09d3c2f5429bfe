# The runtime compiled one area folder per translation unit (KORVA_FOLDER_BATCHES), and in a
# sanitizer build each test program's sources as one unit too. The batch files are written here
# rather than by CMake's own unity build, whose files include each source by its absolute path:
# that path is part of what the compiler cache hashes, so a clone in another folder missed every
# batch. These include each source by its path below the source root (an include directory of
# the runtime), so every clone compiles the same text. A source with compile settings of its own
# is compiled on its own, as CMake's unity build does.

# Replaces the sources of target that have no settings of their own by batch files, one per
# group: the group of a source is what groupRegex matches of its path below the source root,
# or the whole batch when the regex is empty. Batch files are named <prefix>_<group>_cxx.cxx.
function(korva_batch_sources target prefix groupRegex comment)
  get_target_property(sources ${target} SOURCES)
  set(groups "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE)
    set(ownSettings FALSE)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES HEADER_FILE_ONLY
        SKIP_UNITY_BUILD_INCLUSION GENERATED)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(ownSettings TRUE)
      endif()
    endforeach()
    if(ownSettings)
      continue()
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
    if(NOT DEFINED batch_${group})
      list(APPEND groups ${group})
      set(batch_${group} "")
    endif()
    string(APPEND batch_${group} "#include \"${relative}\"\n")
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  foreach(group ${groups})
    set(batch ${CMAKE_BINARY_DIR}/Unity/${prefix}_${group}_cxx.cxx)
    # Rewritten only when its list changes, so a configure run recompiles nothing by itself.
    set(batchText "// ${comment}\n${batch_${group}}")
    if(EXISTS ${batch})
      file(READ ${batch} oldText)
    else()
      set(oldText "")
    endif()
    if(NOT oldText STREQUAL batchText)
      file(WRITE ${batch} "${batchText}")
    endif()
    target_sources(${target} PRIVATE ${batch})
  endforeach()
endfunction()

if(KORVA_FOLDER_BATCHES)
  korva_batch_sources(KorvaRuntime unity "^[^/]+/[^/.]+" "The runtime's sources of one area folder, compiled as one unit.")
endif()

# A sanitizer build compiles each test program's tests as one unit, so the shared headers (the
# test framework, the runtime's widest headers), which dominate a test file's compile time, are
# parsed once per program. As in the runtime's folders, a file-local name must be unique within
# its test program. -DKORVA_TEST_BATCHES=OFF compiles them file by file (quicker to rebuild one
# test file after an edit).
if(NOT KORVA_SANITIZE STREQUAL "")
  option(KORVA_TEST_BATCHES "Sanitizer builds: compile each test program's tests as one unit" ON)
endif()
if(KORVA_TEST_BATCHES AND NOT KORVA_SANITIZE STREQUAL "")
  get_property(korvaTestPrograms GLOBAL PROPERTY KORVA_TEST_PROGRAMS)
  foreach(target ${korvaTestPrograms})
    korva_batch_sources(${target} ${target} "" "The tests of one test program, compiled as one unit.")
    # g++ warns of a test whose fixture lives in an anonymous namespace of an included file, and
    # in a batch every test file is an included file.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endif()
