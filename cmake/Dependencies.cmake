# Libraries from Debian's packages that the runtime calls; Tools/install-dependencies.sh
# installs them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
# The script runtime's embedding library (Mono 6.8).
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
# OpenGL through GLVND, with EGL for contexts without a window (Mesa's surfaceless platform),
# GLX for the renderer query of window contexts, and GLU for the texts of GL error codes.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
# Windows and their GL contexts when there is a display.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Keyboard layouts by name and the compose tables of dead keys.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
# MD5 and SHA-1 digests through OpenSSL's EVP interface.
pkg_check_modules(CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
# The DXT block compressor (stb_dxt) and, for the benchmarks, the image resizer, from libstb.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# PNG and JPEG decoding and PNG encoding of pictures loaded at run time.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
# The LZMA decoder of compressed stream files (and the encoder of the data-folder builder).
pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET liblzma)
# HTTP and HTTPS downloads through libcurl's easy interface (the OpenSSL build).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The rigid-body library behind the physics kit layer. Only the layer's sources, the physics
# benchmarks (the particle world-collision one among them) and the heightmap's cross-check see its
# headers, so the rest of the runtime compiles as before.
pkg_check_modules(BULLET REQUIRED bullet)
file(GLOB korvaBulletSources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/External/PhysicsKit/*.cpp ${CMAKE_SOURCE_DIR}/Runtime/Dynamics/*Benchmarks.cpp
  ${CMAKE_SOURCE_DIR}/bindings/Physics/*Benchmarks.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Graphics/ParticleSystem/Modules/CollisionModuleBenchmarks.cpp
  ${CMAKE_SOURCE_DIR}/Runtime/Terrain/TreeBinaryTreeBenchmarks.cpp)
list(FILTER korvaBulletSources EXCLUDE REGEX "Tests\\.cpp$")
# The heightmap's test that casts the library's own rays on its terrain.
list(APPEND korvaBulletSources ${CMAKE_SOURCE_DIR}/Runtime/Terrain/HeightmapPhysicsTests.cpp)
# As system headers: the library's own warnings are not ours.
list(TRANSFORM BULLET_INCLUDE_DIRS PREPEND "-isystem" OUTPUT_VARIABLE korvaBulletIncludes)
set_source_files_properties(${korvaBulletSources} PROPERTIES COMPILE_OPTIONS "${korvaBulletIncludes}")

add_library(korva_dependencies INTERFACE)
target_link_libraries(korva_dependencies INTERFACE Threads::Threads PkgConfig::MONO OpenGL::OpenGL OpenGL::EGL OpenGL::GLX OpenGL::GLU PkgConfig::SDL2 PkgConfig::XKBCOMMON PkgConfig::CRYPTO PkgConfig::STB PkgConfig::PNG PkgConfig::JPEG PkgConfig::LZMA PkgConfig::CURL ${CMAKE_DL_LIBS})
target_link_libraries(korva_dependencies INTERFACE ${BULLET_LINK_LIBRARIES})

# The 2D rigid-body library (Box2D 2.4) that 2D physics calls directly.
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)
target_link_libraries(korva_dependencies INTERFACE PkgConfig::BOX2D)

# Dynamic fonts: faces and glyphs through FreeType, the installed font folders from fontconfig.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(korva_dependencies INTERFACE PkgConfig::FREETYPE PkgConfig::FONTCONFIG)

# The audio kit layer's output (OpenAL Soft, its loopback and thread-context extensions) and
# decoders (Ogg Vorbis through libvorbisfile, tracker modules through libopenmpt), and libasound,
# whose own messages the layer keeps off the standard error. Their headers stay inside the
# layer's sources.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(korva_dependencies INTERFACE PkgConfig::OPENAL PkgConfig::VORBISFILE PkgConfig::OPENMPT PkgConfig::ALSA)

# Movie playback (Runtime/Video): Ogg pages and streams through libogg, Vorbis sound through
# libvorbis's synthesis, Theora pictures through libtheora's older decoding interface.
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theora ogg vorbis)
target_link_libraries(korva_dependencies INTERFACE PkgConfig::THEORA)
# The movie tests, the movie benchmark and the movie fuzz target's seeds make their movies with
# libtheora's encoder and libvorbisenc; the runtime never links them.
pkg_check_modules(MOVIEENC REQUIRED IMPORTED_TARGET theoraenc vorbisenc)
