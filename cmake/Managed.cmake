# The script assemblies: "KorvaEngine.dll" from the C# sources under bindings/, and one test
# assembly per folder of Tests/Managed, compiled with mcs into build/Managed. The script test
# programs get that folder as KORVA_MANAGED_BUILD_DIR.
find_program(KORVA_MCS mcs REQUIRED)
set(KORVA_MANAGED_DIR ${CMAKE_BINARY_DIR}/Managed)
set(korvaEngineDll ${KORVA_MANAGED_DIR}/KorvaEngine.dll)

pkg_get_variable(monoLibDir mono-2 libdir)

# A sanitizer build may take its assemblies from a plain build of the same sources
# (KORVA_MANAGED_FROM, that build's folder; ./korva test passes the one it has just built): the
# same C# compiled again gives the same assemblies, and mcs's time is never cached.
set(KORVA_MANAGED_FROM "" CACHE PATH "Sanitizer builds: the plain build folder whose Managed they use")
set(managedOutputs "")
if(NOT KORVA_SANITIZE STREQUAL "" AND NOT KORVA_MANAGED_FROM STREQUAL "")
  # Assemblies this build compiled itself before give way to the link.
  if(IS_DIRECTORY ${KORVA_MANAGED_DIR} AND NOT IS_SYMLINK ${KORVA_MANAGED_DIR})
    file(REMOVE_RECURSE ${KORVA_MANAGED_DIR})
  endif()
  add_custom_command(OUTPUT ${KORVA_MANAGED_DIR}
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${KORVA_MANAGED_FROM}/Managed ${KORVA_MANAGED_DIR}
    COMMENT "Linking the assemblies of ${KORVA_MANAGED_FROM}"
    VERBATIM)
  list(APPEND managedOutputs ${KORVA_MANAGED_DIR})
else()
  file(GLOB_RECURSE korvaEngineSources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bindings/*.cs)
  add_custom_command(OUTPUT ${korvaEngineDll} ${korvaEngineDll}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVA_MANAGED_DIR}
    COMMAND ${KORVA_MCS} -nologo -target:library -debug -warnaserror+ -out:${korvaEngineDll} ${korvaEngineSources}
    DEPENDS ${korvaEngineSources}
    COMMENT "Compiling KorvaEngine.dll"
    VERBATIM)
  list(APPEND managedOutputs ${korvaEngineDll})

  # The runtime finds its class libraries under the first script search path, as "mono/4.5" and
  # "mono/gac"; the built folder reaches the installed ones through a link.
  set(monoClassLibraries ${KORVA_MANAGED_DIR}/mono)
  add_custom_command(OUTPUT ${monoClassLibraries}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVA_MANAGED_DIR}
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${monoLibDir}/mono ${monoClassLibraries}
    VERBATIM)
  list(APPEND managedOutputs ${monoClassLibraries})

  # Each test assembly is named for its folder, may reference the engine assembly and compiles
  # the helpers of Tests/Managed/Shared, which is no assembly of its own.
  file(GLOB testAssemblyDirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/Managed/*)
  file(GLOB sharedTestScriptSources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/Managed/Shared/*.cs)
  foreach(dir ${testAssemblyDirs})
    get_filename_component(assemblyName ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT assemblyName STREQUAL "Shared")
      file(GLOB_RECURSE assemblySources CONFIGURE_DEPENDS ${dir}/*.cs)
      list(APPEND assemblySources ${sharedTestScriptSources})
      set(assemblyDll ${KORVA_MANAGED_DIR}/${assemblyName}.dll)
      add_custom_command(OUTPUT ${assemblyDll}
        COMMAND ${KORVA_MCS} -nologo -target:library -debug -warnaserror+ -r:${korvaEngineDll} -out:${assemblyDll} ${assemblySources}
        DEPENDS ${assemblySources} ${korvaEngineDll}
        COMMENT "Compiling ${assemblyName}.dll"
        VERBATIM)
      list(APPEND managedOutputs ${assemblyDll})
    endif()
  endforeach()
endif()

# The runtime's native helper library (number formatting, files, ...) is looked up beside the
# class libraries' root, as "../lib/libmono-native.so" from the first search path.
set(monoNativeLibrary ${CMAKE_BINARY_DIR}/lib/libmono-native.so)
add_custom_command(OUTPUT ${monoNativeLibrary}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${monoLibDir}/libmono-native.so ${monoNativeLibrary}
  VERBATIM)
list(APPEND managedOutputs ${monoNativeLibrary})

# A sanitizer build makes them only for the test programs that use them.
add_custom_target(KorvaManaged ${korvaAllInPlainBuild} DEPENDS ${managedOutputs})

# The script tests find the build's "Managed" from their own folder (Tests/Framework). They need
# the assemblies to run, not to compile: their link waits for them, their compiles start at once
# (a target dependency would hold every compile of the program back until the assemblies exist,
# which left the address build's last test programs compiling alone at its end).
foreach(area Mono Scripting bindings Integration IMGUI)
  if(TARGET Test${area})
    set_property(TARGET Test${area} APPEND PROPERTY LINK_DEPENDS ${managedOutputs})
  endif()
endforeach()
