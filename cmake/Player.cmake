# The player executable, KorvaPlayer, over the runtime; its version text carries the source
# revision of the build.
add_executable(KorvaPlayer Player/Main.cpp)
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
set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Misc/Player.cpp PROPERTIES
  COMPILE_DEFINITIONS KORVA_SOURCE_REVISION="${korvaSourceRevision}")

# The player tests run the executable on built data folders and give it the built "Managed".
if(TARGET TestMisc)
  add_dependencies(TestMisc KorvaPlayer KorvaManaged)
  target_compile_definitions(TestMisc PRIVATE KORVA_PLAYER_EXECUTABLE="$<TARGET_FILE:KorvaPlayer>"
    KORVA_MANAGED_BUILD_DIR="${KORVA_MANAGED_DIR}")
endif()
