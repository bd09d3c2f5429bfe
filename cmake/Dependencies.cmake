# Libraries from Debian's packages that the runtime calls; Tools/install-dependencies.sh
# installs them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
# The script runtime's embedding library (Mono 6.8).
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
# OpenGL through GLVND, with EGL for contexts without a window (Mesa's surfaceless platform).
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
# MD5 and SHA-1 digests through OpenSSL's EVP interface.
pkg_check_modules(CRYPTO REQUIRED IMPORTED_TARGET libcrypto)

add_library(korva_dependencies INTERFACE)
target_link_libraries(korva_dependencies INTERFACE Threads::Threads PkgConfig::MONO OpenGL::OpenGL OpenGL::EGL PkgConfig::CRYPTO ${CMAKE_DL_LIBS})
