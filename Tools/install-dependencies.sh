#!/usr/bin/env bash
# Installs every Debian package the player, its tests and its benchmarks need.
# Each package is listed once here; only the missing ones are fetched.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build lld ccache pkg-config
  # the shader language's scanner and grammar are generated at build time
  flex bison
  # tests and benchmarks; ip sets up the loopback-only network namespace the tests run in
  libgtest-dev libgmock-dev libbenchmark-dev iproute2
  # fuzz targets: clang with its libFuzzer runtime; the debugger tells the game-folder fuzzer
  # where a player it stopped was
  clang-14 libclang-rt-14-dev gdb
  # reference math libraries for cross-checks and benchmark baselines (header-only use)
  libimath-dev libglm-dev
  # benchmark baseline of the job scheduler (linked into the benchmark program only)
  libtbb-dev
  # benchmark baseline of the triangle stripper (linked into the benchmark program only)
  libmeshoptimizer-dev
  # benchmark baseline of the UDP transport (linked into the benchmark program only)
  libenet-dev
  # libraries the engine calls
  libsparsehash-dev
  # the rigid-body library under the physics kit layer (External/PhysicsKit)
  libbullet-dev
  # the 2D rigid-body library that 2D physics calls (Runtime/Physics2D)
  libbox2d-dev
  # DXT block compressor (stb_dxt); stb_image_resize is a benchmark baseline
  libstb-dev
  # OpenGL and headless EGL contexts on Mesa's software renderer
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  # the texts of GL error codes
  libglu1-mesa-dev
  # windows and their GL contexts (GLX); the virtual X server the test command starts for
  # tests that open a display, and xauth, which xvfb-run needs
  libsdl2-dev xvfb xauth
  # keyboard layouts compiled by name from the xkb data, and the X compose tables that combine
  # dead keys with the next key
  libxkbcommon-dev xkb-data libx11-data
  # Xlib: the integration tests click into a started player's own windows from outside it
  libx11-dev
  # MD5 and SHA-1 digests
  libssl-dev
  # HTTP and HTTPS downloads; openssl makes the certificate of the tests' loopback HTTPS server
  libcurl4-openssl-dev openssl
  # zlib: the reference CRC-32 that the shader property hash is checked against
  zlib1g-dev
  # LZMA decoding of compressed stream files; python3's lzma and zlib cross-check the
  # data-folder builder's stream writer in the tests
  liblzma-dev python3
  # PNG and JPEG decoding and PNG encoding of run-time images; libpng-dev's example picture is
  # also the sample game's texture
  libpng-dev libjpeg62-turbo-dev
  # dynamic fonts: FreeType faces and glyphs, fontconfig's font folders; the DejaVu fonts are
  # the built-in font's data and the font tests' input (extra: the faces beside the core ones)
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  # test images and their reference decoders: ImageMagick, cjpeg/djpeg, pngtopnm, pngfix
  imagemagick libjpeg-turbo-progs netpbm libpng-tools
  # script runtime: embedding library and the C# compiler of the engine and test assemblies
  mono-devel libmono-2.0-dev mono-mcs
  # the audio kit layer (External/AudioKit): OpenAL Soft as its output and record devices, Ogg
  # Vorbis decoding, tracker modules (IT, XM, S3M, MOD); libasound only to keep the messages
  # OpenAL Soft's ALSA backend makes it print off the standard error
  libopenal-dev libvorbis-dev libogg-dev libopenmpt-dev libasound2-dev
  # movie textures (Runtime/Video): Theora pictures through libtheora's decoder, their Vorbis
  # sound through libvorbis; the tests make their movies with its encoder and libvorbisenc
  libtheora-dev
  # the audio tests' reference tools and inputs: sox writes and reads back WAV files, espeak-ng
  # speaks test phrases to WAV, oggenc makes Ogg Vorbis, the sound theme's .oga files are Ogg
  # Vorbis made elsewhere
  sox vorbis-tools espeak-ng sound-theme-freedesktop
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
