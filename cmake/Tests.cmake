# One GoogleTest program per area: Test<Area> holds every *Tests.cpp under Runtime/<Area>,
# and TestPlatformDependent, TestExternal, TestBindings and TestIntegration (Tests/) the rest.
# A sanitizer build makes only the programs of the areas listed for that sanitizer.
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

set(KORVA_SANITIZE_AREAS_address Allocator Serialize Misc)
set(KORVA_SANITIZE_AREAS_thread Threads BaseClasses Allocator Serialize)

# Areas whose tests start the script runtime.
set(KORVA_TEST_LABELS_Mono mono)
set(KORVA_TEST_LABELS_Scripting mono)
set(KORVA_TEST_LABELS_bindings mono)

file(GLOB testFramework CONFIGURE_DEPENDS Tests/Framework/*.cpp)
list(FILTER testFramework EXCLUDE REGEX "BenchmarkMain\\.cpp$")

function(korva_add_test_program area)
  set(sources ${ARGN})
  if(NOT sources)
    return()
  endif()
  if(NOT KORVA_SANITIZE STREQUAL "" AND NOT area IN_LIST KORVA_SANITIZE_AREAS_${KORVA_SANITIZE})
    return()
  endif()
  set(target Test${area})
  add_executable(${target} ${sources} ${testFramework})
  target_link_libraries(${target} PRIVATE KorvaRuntime GTest::gtest GTest::gmock)
  set(labels ${KORVA_TEST_LABELS_${area}})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${area}")
  # The discovery script splits a list value, so further labels are set on the discovered tests.
  if(labels)
    set(labelScript ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${labelScript}
      "foreach(test IN LISTS ${target}_TESTS)\n  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${area};${labels}\")\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelScript})
  endif()
endfunction()

file(GLOB areaDirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Runtime/*)
foreach(dir ${areaDirs})
  if(IS_DIRECTORY ${dir})
    get_filename_component(area ${dir} NAME)
    file(GLOB_RECURSE areaTests CONFIGURE_DEPENDS ${dir}/*Tests.cpp)
    korva_add_test_program(${area} ${areaTests})
  endif()
endforeach()

foreach(area PlatformDependent External bindings)
  file(GLOB_RECURSE areaTests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${area}/*Tests.cpp)
  korva_add_test_program(${area} ${areaTests})
endforeach()

file(GLOB_RECURSE integrationTests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/*Tests.cpp)
korva_add_test_program(Integration ${integrationTests})

# The native library that the module tests load and look symbols up in.
add_library(KorvaModuleTestLibrary SHARED Tests/Fixtures/ModuleTestLibrary.cpp)
set_target_properties(KorvaModuleTestLibrary PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
if(TARGET TestModules)
  add_dependencies(TestModules KorvaModuleTestLibrary)
  target_compile_definitions(TestModules PRIVATE KORVA_MODULE_TEST_LIBRARY="$<TARGET_FILE:KorvaModuleTestLibrary>")
endif()
