# The player executable, KorvaPlayer, over the runtime; its version text carries the source
# revision of the build.
add_executable(KorvaPlayer ${korvaExcludedFromSanitizerBuild} Player/Main.cpp)
target_link_libraries(KorvaPlayer PRIVATE KorvaRuntime)

find_package(Git QUIET)
set(korvaSourceRevision "000000000000")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE gitRevision
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE gitResult)
  if(gitResult EQUAL 0 AND gitRevision MATCHES "^[0-9a-f]+$")
    set(korvaSourceRevision ${gitRevision})
  endif()
endif()
# The installed script runtime is the player's own: its class libraries, native library and
# configuration serve every game that ships none.
# It parses the standard headers itself: g++ 12, starting from the runtime's precompiled header,
# takes the string concatenations of these paths, inlined at -O2, for writes past a string's end.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Misc/Player.cpp PROPERTIES
  COMPILE_DEFINITIONS "KORVA_SOURCE_REVISION=\"${korvaSourceRevision}\";KORVA_SCRIPT_RUNTIME_LIBRARY_DIR=\"${monoLibDir}\""
  SKIP_PRECOMPILE_HEADERS ON)

# The player tests run the executable on built data folders and give it the built "Managed".
if(TARGET TestMisc)
  add_dependencies(TestMisc KorvaPlayer KorvaManaged)
  # Only the file that uses the paths gets them: a build path in every file's command line
  # would keep another clone from hitting the compiler cache.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Misc/PlayerStartupTests.cpp TARGET_DIRECTORY TestMisc
    PROPERTIES COMPILE_DEFINITIONS "KORVA_PLAYER_EXECUTABLE=\"$<TARGET_FILE:KorvaPlayer>\";KORVA_MANAGED_BUILD_DIR=\"${KORVA_MANAGED_DIR}\"")
endif()
