# One GoogleTest program per area: Test<Area> holds every *Tests.cpp under Runtime/<Area>,
# and TestPlatformDependent, TestExternal, TestBindings and TestIntegration (Tests/) the rest.
# The floor's programs (TestAllocator, TestMath, ...) link the floor library alone; the few test
# files of the floor's folders that need the runtime form TestFloorWithRuntime (below). The object
# layer's programs (TestBaseClasses, TestSerialize) link the object layer and the floor alone;
# the test files of its folders that need the runtime form TestObjectsWithRuntime.
# A sanitizer build makes only the programs of the areas listed for that sanitizer.
find_package(GTest REQUIRED)
include(GoogleTest)
# The loopback HTTP server of the download tests (Tests/Framework) speaks TLS through OpenSSL.
pkg_check_modules(SSL REQUIRED IMPORTED_TARGET libssl)
enable_testing()
# Tests find fixtures of the source tree through this file rather than a compiled-in path, so
# that a build in another folder still shares the compiler cache.
file(WRITE ${CMAKE_BINARY_DIR}/source-folder "${CMAKE_SOURCE_DIR}\n")

set(KORVA_SANITIZE_AREAS_address Allocator BaseClasses Dynamics Physics2D External Serialize kinetra Misc Input Graphics Mono Scripting bindings Animation)
set(KORVA_SANITIZE_AREAS_thread Threads BaseClasses Allocator Serialize kinetra GfxDevice Network Input PlatformDependent Profiler Filters)
# The raycast service's batches on job workers and the scene queries under them.
list(APPEND KORVA_SANITIZE_AREAS_thread Dynamics)
# The audio kit's mixer and stream threads, and the audio manager that drives them; movies hand
# their sound to the kit's stream thread through their clips.
list(APPEND KORVA_SANITIZE_AREAS_thread External Audio Video)
# The particle systems' update jobs and the sub-emissions they record.
list(APPEND KORVA_SANITIZE_AREAS_thread Graphics)
# Terrain data computes its base map on the loading thread.
list(APPEND KORVA_SANITIZE_AREAS_thread Terrain)
# The tree renderer's batch meshes, made and destroyed across passes (on the recording device).
list(APPEND KORVA_SANITIZE_AREAS_address Terrain)
# The animators' evaluation job groups.
list(APPEND KORVA_SANITIZE_AREAS_thread Animation)
# The display lists the threaded device records from shader passes and replays on the render
# thread, and the client drawing recorded passes on the OpenGL device.
list(APPEND KORVA_SANITIZE_AREAS_thread Shaders)

# TestFloorWithRuntime holds tests of the utilities and math only, areas neither sanitizer build runs.
# TestObjectsWithRuntime holds tests of BaseClasses and Serialize, which both run.
list(APPEND KORVA_SANITIZE_AREAS_address ObjectsWithRuntime)
list(APPEND KORVA_SANITIZE_AREAS_thread ObjectsWithRuntime)

# The sanitizer builds' slowest test programs, area and seconds in a cold two-core run: ctest
# starts these first, longest first, so that none starts last and runs alone at the end. A new
# slow program goes here.
set(KORVA_SANITIZE_SECONDS_thread Terrain 68 External 63 Network 56 Allocator 52 Graphics 39 GfxDevice 26
  Filters 23 Threads 21 Dynamics 19 Animation 14 kinetra 14 Audio 11 Serialize 10 BaseClasses 10)
set(KORVA_SANITIZE_SECONDS_address External 103 bindings 69 Misc 48 Allocator 21 Terrain 17 Graphics 14 Mono 10 Dynamics 9)

# What the sanitizers need to run the script runtime: its allocations live until the process
# ends, so leak detection leaves them out.
set(KORVA_SANITIZE_ENVIRONMENT_address
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/Tools/Sanitizers/LeakSuppressions.txt")
# The OpenGL tests run on Mesa's software rasteriser, whose own threads the sanitizer cannot see.
set(KORVA_SANITIZE_ENVIRONMENT_thread
  "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/Tools/Sanitizers/ThreadSuppressions.txt")

# Areas whose tests start the script runtime.
set(KORVA_TEST_LABELS_Mono mono)
set(KORVA_TEST_LABELS_Scripting mono)
set(KORVA_TEST_LABELS_bindings mono)
# The GUI's strings borrow script strings.
set(KORVA_TEST_LABELS_IMGUI mono)
# Areas whose tests talk over loopback sockets.
set(KORVA_TEST_LABELS_Network net)
set(KORVA_TEST_LABELS_Export net)

file(GLOB testFramework CONFIGURE_DEPENDS Tests/Framework/*.cpp)
list(FILTER testFramework EXCLUDE REGEX "BenchmarkMain\\.cpp$")
# The shared test entry point and helpers, compiled once for every test program. They need no
# more than the floor (with libpng for the reference images and SDL for the X display helper),
# so the floor's programs use them too.
add_library(KorvaTestFramework OBJECT ${testFramework})
target_link_libraries(KorvaTestFramework PUBLIC ${korvaWholeFloor} PkgConfig::PNG PkgConfig::SDL2 GTest::gtest GTest::gmock)
# Test code is compiled unoptimised in every build: half the compile time, and the code under
# test is still the optimised runtime's. It keeps line tables for a debugger in a build by hand;
# ./korva test leaves them out (KORVA_TEST_LINE_TABLES=OFF), a tenth of a test unit's compile
# time: nothing CI runs reads them, a failed check names its own file and line, and a sanitizer's
# report names the test's function and, from the runtime's line tables, the runtime's lines.
option(KORVA_TEST_LINE_TABLES "Line tables in the test programs' own code" ON)
if(KORVA_TEST_LINE_TABLES)
  set(korvaTestDebugOption -g1)
else()
  set(korvaTestDebugOption -g0)
endif()
target_compile_options(KorvaTestFramework PRIVATE ${korvaTestDebugOption} -O0)
# The test framework's headers and the standard library's, which every test unit parses first
# (about two seconds of each), are parsed once by g++, into a header the test programs all reuse.
# Only installed headers go in: the precompiled header then holds no path of the clone but its
# own, and the compiler cache's copy of it serves a clone in another folder, whose units then hit
# too. clang checks the files a precompiled header was made from, so a cached one from another
# clone would fail there: its builds (the address build, one unit per test program) parse them.
set(korvaTestPrecompiledHeader OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(korvaTestPrecompiledHeader ON)
  target_precompile_headers(KorvaTestFramework PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits>
    <map> <memory> <set> <string> <thread> <unordered_map> <utility> <vector>)
  target_compile_options(KorvaTestFramework PRIVATE -fpch-preprocess)
endif()

# Test files whose file-local types share their names with those of another test file of their
# program (test types whose names the type trees they write store; the reference math of the
# value type tests): where the tests are compiled in batches (cmake/FolderBatches.cmake),
# they keep a unit of their own.
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/Runtime/Serialize/TransferFunctions/StreamedBinaryTests.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Serialize/TransferFunctions/RemapPPtrTransferTests.cpp
  ${CMAKE_SOURCE_DIR}/bindings/Math/ValueTypesTests.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The cursor header names the engine's Image class, which the script helpers' Image() hides in
# the batch files whose tests open the helpers' namespace at file scope.
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/bindings/Graphics/DisplayBindingsGLTests.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

function(korva_add_test_program area)
  set(sources ${ARGN})
  if(NOT sources)
    return()
  endif()
  if(NOT KORVA_SANITIZE STREQUAL "" AND NOT area IN_LIST KORVA_SANITIZE_AREAS_${KORVA_SANITIZE})
    return()
  endif()
  set(target Test${area})
  add_executable(${target} ${sources})
  set_property(GLOBAL APPEND PROPERTY KORVA_TEST_PROGRAMS ${target})
  if(area IN_LIST KORVA_FLOOR_AREAS)
    set_property(GLOBAL APPEND PROPERTY KORVA_FLOOR_TEST_PROGRAMS ${target})
    target_link_libraries(${target} PRIVATE KorvaTestFramework)
  elseif(area IN_LIST KORVA_OBJECT_LAYER_AREAS)
    target_link_libraries(${target} PRIVATE ${korvaWholeObjects} KorvaTestFramework)
  else()
    target_link_libraries(${target} PRIVATE KorvaRuntime KorvaTestFramework PkgConfig::SSL)
  endif()
  # Unoptimised, at most line tables (see the test framework above): full debug information
  # takes half of a test file's compile time.
  target_compile_options(${target} PRIVATE ${korvaTestDebugOption} -O0)
  if(korvaTestPrecompiledHeader)
    target_precompile_headers(${target} REUSE_FROM KorvaTestFramework)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  set(labels ${KORVA_TEST_LABELS_${area}})
  set(allLabels ${area} ${labels})
  set(environment ${KORVA_SANITIZE_ENVIRONMENT_${KORVA_SANITIZE}})
  # A sanitizer build runs each program whole, in one process: the plain build already runs every
  # test in a process of its own, and starting a sanitized process (the script runtime, the leak
  # check at exit) costs seconds, far more than most tests.
  if(NOT KORVA_SANITIZE STREQUAL "")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "${allLabels}" ENVIRONMENT "${environment}")
    # ctest starts the programs of larger cost first, so that the longest does not start last
    # and run alone at the end (KORVA_SANITIZE_SECONDS_*; the others count as quick).
    list(FIND KORVA_SANITIZE_SECONDS_${KORVA_SANITIZE} ${area} position)
    if(position GREATER_EQUAL 0)
      math(EXPR position "${position} + 1")
      list(GET KORVA_SANITIZE_SECONDS_${KORVA_SANITIZE} ${position} seconds)
      set_tests_properties(${target} PROPERTIES COST ${seconds})
    endif()
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${area}")
  # The discovery script splits a list value, so further labels are set on the discovered tests:
  # the area's labels, gl on every test of a suite whose name ends in GL (it makes a context),
  # net on every test of a suite whose name ends in Net (it starts a loopback server).
  set(labelScript ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${labelScript}
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  set(testLabels \"${allLabels}\")\n"
    "  if(test MATCHES \"^[A-Za-z0-9_]*GL[.]\")\n"
    "    list(APPEND testLabels gl)\n"
    "  endif()\n"
    "  if(test MATCHES \"^[A-Za-z0-9_]*Net[.]\")\n"
    "    list(APPEND testLabels net)\n"
    "  endif()\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${testLabels}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelScript})
endfunction()

# Test files of the floor's folders whose code or fixtures lie above the floor: the utilities that
# belong to the runtime, the player settings' choice of the console, and the type trees the math
# types write.
set(korvaFloorTestsWithRuntime
  Utilities/DataPathsTests.cpp Utilities/GlobalPreferencesTests.cpp Utilities/HardwareInfoReporterTests.cpp
  Utilities/PlayerPrefsTests.cpp Utilities/LogFilePlayerSettingsTests.cpp Math/MathTransferTests.cpp)
list(TRANSFORM korvaFloorTestsWithRuntime PREPEND ${CMAKE_SOURCE_DIR}/Runtime/)

# Test files of the object layer's folders that reach above it (their sample objects are meshes,
# textures or script components; they start modules or the profiler; they read web streams, the
# download cache or described files): they form TestObjectsWithRuntime.
set(korvaObjectTestsWithRuntime
  BaseClasses/ClassRegistryTests.cpp BaseClasses/EventManagerTests.cpp BaseClasses/GameObjectActivationTests.cpp
  BaseClasses/GameObjectTests.cpp BaseClasses/ManagerContextTests.cpp BaseClasses/MessageHandlerTests.cpp
  BaseClasses/NamedObjectTests.cpp BaseClasses/ObjectRegistryTests.cpp BaseClasses/PPtrTests.cpp
  Serialize/AwakeFromLoadQueueTests.cpp Serialize/FileStreamDiskCacheTests.cpp Serialize/KorvaWebStreamTests.cpp
  Serialize/PersistentManagerTests.cpp Serialize/SerializedFileTests.cpp)
list(TRANSFORM korvaObjectTestsWithRuntime PREPEND ${CMAKE_SOURCE_DIR}/Runtime/)

file(GLOB areaDirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/*)
foreach(dir ${areaDirs})
  if(IS_DIRECTORY ${dir})
    get_filename_component(area ${dir} NAME)
    file(GLOB_RECURSE areaTests CONFIGURE_DEPENDS ${dir}/*Tests.cpp)
    if(area IN_LIST KORVA_FLOOR_AREAS AND areaTests)
      list(REMOVE_ITEM areaTests ${korvaFloorTestsWithRuntime})
    endif()
    if(area IN_LIST KORVA_OBJECT_LAYER_AREAS AND areaTests)
      list(REMOVE_ITEM areaTests ${korvaObjectTestsWithRuntime})
    endif()
    korva_add_test_program(${area} ${areaTests})
  endif()
endforeach()
korva_add_test_program(FloorWithRuntime ${korvaFloorTestsWithRuntime})
korva_add_test_program(ObjectsWithRuntime ${korvaObjectTestsWithRuntime})

foreach(area PlatformDependent External bindings)
  file(GLOB_RECURSE areaTests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${area}/*Tests.cpp)
  korva_add_test_program(${area} ${areaTests})
endforeach()

file(GLOB_RECURSE integrationTests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/*Tests.cpp)
korva_add_test_program(Integration ${integrationTests})
# The player tests click into a started player's windows through Xlib; its macros stay out of
# the other files' unity batches.
if(TARGET TestIntegration)
  find_package(X11 REQUIRED)
  target_link_libraries(TestIntegration PRIVATE X11::X11)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Tests/Integration/ConfigurationDialogClickerTests.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()

# The device tests check the property name hash against zlib's CRC-32.
if(TARGET TestGfxDevice)
  find_package(ZLIB REQUIRED)
  target_link_libraries(TestGfxDevice PRIVATE ZLIB::ZLIB)
endif()
# The mesh tests check the bone and blend shape name hashes the same way.
if(TARGET TestFilters)
  find_package(ZLIB REQUIRED)
  target_link_libraries(TestFilters PRIVATE ZLIB::ZLIB)
endif()

# The animation runtime's name IDs and the animator's path hashes are checked the same way.
foreach(target Testkinetra TestAnimation)
  if(TARGET ${target})
    find_package(ZLIB REQUIRED)
    target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
  endif()
endforeach()

# The movie tests, and the movie texture's script tests, make their movies with libtheora's
# encoder and libvorbisenc.
foreach(target TestVideo Testbindings)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE PkgConfig::MOVIEENC)
  endif()
endforeach()

# The mesh utility tests measure vertex-cache hits with meshoptimizer's analyser.
if(TARGET TestFilters)
  find_package(meshoptimizer REQUIRED)
  target_link_libraries(TestFilters PRIVATE meshoptimizer::meshoptimizer)
endif()

# The native library that the module tests load and look symbols up in.
add_library(KorvaModuleTestLibrary SHARED ${korvaExcludedFromSanitizerBuild} Tests/Fixtures/ModuleTestLibrary.cpp)
set_target_properties(KorvaModuleTestLibrary PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
if(TARGET TestModules)
  add_dependencies(TestModules KorvaModuleTestLibrary)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Modules/ModuleRegistrationTests.cpp TARGET_DIRECTORY TestModules
    PROPERTIES COMPILE_DEFINITIONS "KORVA_MODULE_TEST_LIBRARY=\"$<TARGET_FILE:KorvaModuleTestLibrary>\"")
endif()

# The native rendering plug-in that the plug-in tests load from the application's "Plugins".
add_library(KorvaRenderPluginTestLibrary SHARED ${korvaExcludedFromSanitizerBuild} Tests/Fixtures/RenderPluginTestLibrary.cpp)
set_target_properties(KorvaRenderPluginTestLibrary PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
if(TARGET TestGfxDevice)
  add_dependencies(TestGfxDevice KorvaRenderPluginTestLibrary)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/GfxDevice/RenderPluginsTests.cpp TARGET_DIRECTORY TestGfxDevice
    PROPERTIES COMPILE_DEFINITIONS "KORVA_RENDER_PLUGIN_TEST_LIBRARY=\"$<TARGET_FILE:KorvaRenderPluginTestLibrary>\"")
endif()
# The GL binding tests hand script plug-in events to the same library.
if(TARGET Testbindings)
  add_dependencies(Testbindings KorvaRenderPluginTestLibrary)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/bindings/Graphics/GLBindingsTests.cpp TARGET_DIRECTORY Testbindings
    PROPERTIES COMPILE_DEFINITIONS "KORVA_RENDER_PLUGIN_TEST_LIBRARY=\"$<TARGET_FILE:KorvaRenderPluginTestLibrary>\"")
endif()
# The Animator's script name hashes are checked against zlib's CRC-32 too.
if(TARGET Testbindings)
  find_package(ZLIB REQUIRED)
  target_link_libraries(Testbindings PRIVATE ZLIB::ZLIB)
endif()
