# Programs that are not part of the player: the data-file builder as a library (linked into every
# test program and the benchmarks) and as the command-line KorvaDataFileBuilder, and, with
# KORVA_FUZZ (a clang build), the fuzz target of the data file reader.
option(KORVA_FUZZ "Build the libFuzzer targets (clang only)" OFF)

file(GLOB dataFolderBuilderSources CONFIGURE_DEPENDS Tools/DataFolderBuilder/*.cpp)
list(FILTER dataFolderBuilderSources EXCLUDE REGEX "(Main|Tests|Benchmarks)\\.cpp$")
add_library(KorvaDataFolderBuilder STATIC ${dataFolderBuilderSources})
# The runtime's objects come from KorvaRuntime, which every user links itself.
target_include_directories(KorvaDataFolderBuilder PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(KorvaDataFolderBuilder PUBLIC $<TARGET_PROPERTY:KorvaRuntime,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(KorvaDataFolderBuilder PUBLIC korva_dependencies)

add_executable(KorvaDataFileBuilder Tools/DataFolderBuilder/DataFileBuilderMain.cpp)
target_link_libraries(KorvaDataFileBuilder PRIVATE KorvaDataFolderBuilder KorvaRuntime)

get_property(korvaTargets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${korvaTargets})
  if(target MATCHES "^Test" OR target STREQUAL "KorvaBenchmarks")
    target_link_libraries(${target} PRIVATE KorvaDataFolderBuilder)
  endif()
endforeach()

if(KORVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVA_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(KorvaRuntime PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(KorvaDataFolderBuilder PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(SerializedFileFuzzer Tools/Fuzz/SerializedFileFuzzer.cpp)
  target_compile_options(SerializedFileFuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(SerializedFileFuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(SerializedFileFuzzer PRIVATE KorvaDataFolderBuilder KorvaRuntime)
endif()
