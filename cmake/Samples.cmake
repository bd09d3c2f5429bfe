# The sample game: KorvaSampleBuilder writes its data folder from scenes made in code, mcs
# compiles Samples/Scripts into its "Managed" beside the engine assembly and the class libraries,
# and a copy of the player sits beside "Data", where the player looks for its data folder.
# Sanitizer builds leave it out.
if(NOT KORVA_SANITIZE STREQUAL "")
  return()
endif()

add_executable(KorvaSampleBuilder Samples/BuildSampleGame.cpp Samples/SampleSceneWriting.cpp Samples/SamplePlayground.cpp)
target_link_libraries(KorvaSampleBuilder PRIVATE KorvaDataFolderBuilder KorvaRuntime)

set(KORVA_SAMPLE_GAME_DIR ${CMAKE_BINARY_DIR}/SampleGame)
set(sampleData ${KORVA_SAMPLE_GAME_DIR}/Data)
set(sampleManaged ${sampleData}/Managed)
set(samplePlayer ${KORVA_SAMPLE_GAME_DIR}/KorvaPlayer)

# The built-in shaders' texts and the sample's own are read from the source tree, one file per shader; the first
# level's texture is a picture of a package the install script lists.
set(sampleTexturePicture /usr/share/doc/libpng-dev/examples/pngtest.png)
file(GLOB sampleShaderTexts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/Misc/BuiltinShaders/*.shader
  ${CMAKE_SOURCE_DIR}/Runtime/Misc/BuiltinExtraShaders/*.shader ${CMAKE_SOURCE_DIR}/Samples/Shaders/*.shader)
add_custom_command(OUTPUT ${sampleData}/mainData ${sampleData}/level0
    ${sampleData}/sharedassets0.assets ${sampleData}/sharedassets1.assets
    "${KORVA_SAMPLE_GAME_DIR}/Resources/korva default resources" ${sampleData}/Resources/korva_builtin_extra
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sampleData}
  COMMAND KorvaSampleBuilder ${sampleData} ${CMAKE_SOURCE_DIR} ${sampleTexturePicture}
  DEPENDS KorvaSampleBuilder ${sampleShaderTexts} ${sampleTexturePicture}
  COMMENT "Writing the sample game's data folder"
  VERBATIM)

file(GLOB sampleScripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Samples/Scripts/*.cs)
add_custom_command(OUTPUT ${sampleManaged}/SampleGame.dll
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sampleManaged}
  COMMAND ${KORVA_MCS} -nologo -target:library -debug -warnaserror+ -r:${korvaEngineDll} -out:${sampleManaged}/SampleGame.dll ${sampleScripts}
  DEPENDS ${sampleScripts} ${korvaEngineDll}
  COMMENT "Compiling SampleGame.dll"
  VERBATIM)

# The engine assembly is copied (the runtime reads it as bytes); the class libraries and the
# runtime's native helper are reached through links, as in build/Managed.
add_custom_command(OUTPUT ${sampleManaged}/KorvaEngine.dll ${sampleManaged}/mono ${sampleData}/lib/libmono-native.so
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sampleManaged} ${sampleData}/lib
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${korvaEngineDll} ${sampleManaged}/KorvaEngine.dll
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${monoLibDir}/mono ${sampleManaged}/mono
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${monoLibDir}/libmono-native.so ${sampleData}/lib/libmono-native.so
  DEPENDS ${korvaEngineDll}
  VERBATIM)

# A hard link: the player's own path decides where it looks for "Data".
add_custom_command(OUTPUT ${samplePlayer}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${samplePlayer}
  COMMAND ${CMAKE_COMMAND} -E create_hardlink $<TARGET_FILE:KorvaPlayer> ${samplePlayer}
  DEPENDS KorvaPlayer
  VERBATIM)

add_custom_target(KorvaSampleGame ALL DEPENDS ${sampleData}/mainData ${sampleManaged}/SampleGame.dll
  ${sampleManaged}/KorvaEngine.dll ${samplePlayer})

# The end-to-end tests run the sample game's player (played, recorded and replayed) and read its
# built-in resources.
if(TARGET TestIntegration)
  add_dependencies(TestIntegration KorvaSampleGame)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Tests/Integration/SampleGameTests.cpp ${CMAKE_SOURCE_DIR}/Tests/Integration/ReproductionRunTests.cpp
    ${CMAKE_SOURCE_DIR}/Tests/Integration/SampleGameQuitTimeTests.cpp
    TARGET_DIRECTORY TestIntegration
    PROPERTIES COMPILE_DEFINITIONS "KORVA_SAMPLE_GAME_PLAYER=\"${samplePlayer}\";KORVA_SAMPLE_GAME_DIR=\"${KORVA_SAMPLE_GAME_DIR}\"")
endif()

# The benchmark program times the sample game's start and quit.
if(TARGET KorvaBenchmarks)
  add_dependencies(KorvaBenchmarks KorvaSampleGame)
endif()

# The player connection's end-to-end test runs a waiting copy of the sample game.
if(TARGET TestNetwork)
  add_dependencies(TestNetwork KorvaSampleGame)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Network/PlayerCommunicator/PlayerConnectionPlayerTests.cpp TARGET_DIRECTORY TestNetwork
    PROPERTIES COMPILE_DEFINITIONS "KORVA_SAMPLE_GAME_PLAYER=\"${samplePlayer}\";KORVA_SAMPLE_GAME_DIR=\"${KORVA_SAMPLE_GAME_DIR}\"")
endif()
