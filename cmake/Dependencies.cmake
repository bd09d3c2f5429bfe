# Libraries from Debian's packages that the runtime calls; Tools/install-dependencies.sh
# installs them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
# The script runtime's embedding library (Mono 6.8).
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
# OpenGL through GLVND, with EGL for contexts without a window (Mesa's surfaceless platform).
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)

add_library(korva_dependencies INTERFACE)
target_link_libraries(korva_dependencies INTERFACE Threads::Threads PkgConfig::MONO OpenGL::OpenGL OpenGL::EGL ${CMAKE_DL_LIBS})
