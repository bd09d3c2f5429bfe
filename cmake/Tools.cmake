# Programs that are not part of the player: the data-file builder as a library (linked into every
# test program and the benchmarks) and as the command-line KorvaDataFileBuilder, the mutation
# fuzzer of game folders, and, with KORVA_FUZZ (a clang build), the fuzz targets of the data file
# reader, of run-time picture loading, of the editor connection's receive path, of stream files
# and the download cache's writer, of the download callbacks, of the cache's info files, of
# bundles loaded from a path, of the audio kit's decoders, of movie playback and of
# navigation-mesh sets.
option(KORVA_FUZZ "Build the libFuzzer targets (clang only)" OFF)

file(GLOB dataFolderBuilderSources CONFIGURE_DEPENDS Tools/DataFolderBuilder/*.cpp)
list(FILTER dataFolderBuilderSources EXCLUDE REGEX "(Main|Tests|Benchmarks)\\.cpp$")
add_library(KorvaDataFolderBuilder STATIC ${korvaExcludedFromSanitizerBuild} ${dataFolderBuilderSources})
# The runtime's objects come from KorvaRuntime, which every user links itself.
target_include_directories(KorvaDataFolderBuilder PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(KorvaDataFolderBuilder PUBLIC $<TARGET_PROPERTY:KorvaRuntime,INTERFACE_COMPILE_DEFINITIONS>)
# The every-asset-kind game encodes its movie with libtheora's encoder.
target_link_libraries(KorvaDataFolderBuilder PUBLIC korva_dependencies PkgConfig::MOVIEENC)
korva_precompile_standard_headers(KorvaDataFolderBuilder)
# The object layer's test programs write their data and stream files with these two, which need
# no more than the object layer: compiled on their own, a link takes them without the rest.
set_source_files_properties(Tools/DataFolderBuilder/DataFileBuilder.cpp Tools/DataFolderBuilder/StreamFileWriter.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The address build's fuzz runs write their seeds with it.
if(KORVA_FUZZ)
  add_executable(KorvaDataFileBuilder Tools/DataFolderBuilder/DataFileBuilderMain.cpp)
else()
  add_executable(KorvaDataFileBuilder ${korvaExcludedFromSanitizerBuild} Tools/DataFolderBuilder/DataFileBuilderMain.cpp)
endif()
target_link_libraries(KorvaDataFileBuilder PRIVATE KorvaDataFolderBuilder KorvaRuntime)

# The parse tree of a shader as text: a library for the shader tests and the shader fuzz target,
# and the command-line KorvaShaderParseTree that prints the tree of a shader file.
add_library(KorvaParseTreeText STATIC ${korvaExcludedFromSanitizerBuild} Tools/ShaderParseTree/ParseTreeText.cpp)
target_include_directories(KorvaParseTreeText PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(KorvaParseTreeText PUBLIC $<TARGET_PROPERTY:KorvaRuntime,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(KorvaParseTreeText PUBLIC korva_dependencies)
add_executable(KorvaShaderParseTree ${korvaExcludedFromSanitizerBuild} Tools/ShaderParseTree/ShaderParseTreeMain.cpp)
target_link_libraries(KorvaShaderParseTree PRIVATE KorvaParseTreeText KorvaRuntime)
if(TARGET TestShaders)
  target_link_libraries(TestShaders PRIVATE KorvaParseTreeText)
endif()

# The mutation fuzzer of a whole game folder: plays mutated copies of the sample game.
add_executable(KorvaGameFolderFuzzer ${korvaExcludedFromSanitizerBuild} Tools/Fuzz/GameFolderMutationFuzzer.cpp)

get_property(korvaTargets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
get_property(korvaFloorTestPrograms GLOBAL PROPERTY KORVA_FLOOR_TEST_PROGRAMS)
foreach(target ${korvaTargets})
  if(target IN_LIST korvaFloorTestPrograms)
    continue()
  endif()
  if(target MATCHES "^Test" OR target STREQUAL "KorvaBenchmarks")
    target_link_libraries(${target} PRIVATE KorvaDataFolderBuilder)
  endif()
endforeach()

if(KORVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVA_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(KorvaFloor PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(KorvaObjects PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(KorvaRuntime PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(KorvaDataFolderBuilder PRIVATE -fsanitize=fuzzer-no-link)
  # One libFuzzer target per reader of untrusted input.
  function(korva_add_fuzzer name)
    add_executable(${name} Tools/Fuzz/${name}.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARGN} KorvaRuntime)
  endfunction()
  korva_add_fuzzer(SerializedFileFuzzer KorvaDataFolderBuilder)
  # Meshes read from a data file, raw and compressed.
  korva_add_fuzzer(MeshFuzzer)
  # The physics kit's cooked meshes, and hulls cooked from arbitrary points.
  korva_add_fuzzer(CookedMeshFuzzer)
  korva_add_fuzzer(ImageLoadingFuzzer)
  korva_add_fuzzer(ConnectionMessageFuzzer)
  # The transport peer's datagram reader and RPC runner, the multiplayer message parsers and the
  # state packer over a peer's packets.
  korva_add_fuzzer(NetworkMessageFuzzer)
  # Stream file headers, directories and payloads, into memory and into the download cache.
  korva_add_fuzzer(StreamFileFuzzer)
  # A loopback server's answers through the download callbacks; the server is the tests' own.
  korva_add_fuzzer(DownloadFuzzer PkgConfig::SSL)
  korva_add_fuzzer(CacheInfoFileFuzzer)
  # Replayed record-and-replay logs frame by frame, and their remap files.
  korva_add_fuzzer(ReproductionLogFuzzer)
  # Uncompressed bundles opened from a path, with the test classes of the data file seeds.
  korva_add_fuzzer(BundleFromPathFuzzer KorvaDataFolderBuilder)
  # The shader parse over arbitrary text.
  target_compile_options(KorvaParseTreeText PRIVATE -fsanitize=fuzzer-no-link)
  korva_add_fuzzer(ShaderParseFuzzer KorvaParseTreeText)
  # The audio kit's decoders over sound data in memory, as samples and as streams.
  korva_add_fuzzer(AudioDecoderFuzzer)
  # Movie loading and decoding over a movie texture's stored data; its seeds are movies the
  # seed writer encodes.
  korva_add_fuzzer(MovieFuzzer)
  add_executable(KorvaMovieSeedWriter Tools/Fuzz/MovieSeedWriter.cpp)
  target_include_directories(KorvaMovieSeedWriter PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(KorvaMovieSeedWriter PRIVATE PkgConfig::MOVIEENC PkgConfig::THEORA)
  # Navigation-mesh sets loaded as they are and after the byte-order conversion.
  korva_add_fuzzer(NavMeshSetFuzzer)
endif()
