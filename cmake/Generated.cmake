# Sources the build generates: the Tintcraft shader scanner and grammar, made by flex and bison
# from Runtime/Shaders. They land under generated/ in the build folder (never in the tree), with
# no #line directives, so that no build path reaches the compiled text. They are compiled on
# their own in sanitizer builds too: the generated code's macros must not meet the folder's
# other files.
find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.5 REQUIRED)

set(korvaGeneratedDir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${korvaGeneratedDir}/Runtime/Shaders)

bison_target(TintcraftGrammar ${CMAKE_SOURCE_DIR}/Runtime/Shaders/TintcraftGrammar.y
  ${korvaGeneratedDir}/Runtime/Shaders/TintcraftGrammar.cpp
  DEFINES_FILE ${korvaGeneratedDir}/Runtime/Shaders/TintcraftGrammar.h
  COMPILE_FLAGS "--no-lines -Wall -Werror")
flex_target(TintcraftScanner ${CMAKE_SOURCE_DIR}/Runtime/Shaders/TintcraftScanner.l
  ${korvaGeneratedDir}/Runtime/Shaders/TintcraftScanner.cpp
  COMPILE_FLAGS "--noline")
add_flex_bison_dependency(TintcraftScanner TintcraftGrammar)

set(korvaGeneratedSources ${BISON_TintcraftGrammar_OUTPUT_SOURCE} ${FLEX_TintcraftScanner_OUTPUTS})
set_source_files_properties(${korvaGeneratedSources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_sources(KorvaRuntime PRIVATE ${korvaGeneratedSources})
target_include_directories(KorvaRuntime PUBLIC ${korvaGeneratedDir})
