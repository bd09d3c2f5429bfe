#!/usr/bin/env bash
# Installs every Debian package the player, its tests and its benchmarks need.
# Each package is listed once here; only the missing ones are fetched.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build lld ccache pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with its libFuzzer runtime
  clang-14 libclang-rt-14-dev
  # reference math libraries for cross-checks and benchmark baselines (header-only use)
  libimath-dev libglm-dev
  # benchmark baseline of the job scheduler (linked into the benchmark program only)
  libtbb-dev
  # libraries the engine calls
  libsparsehash-dev
  # OpenGL and headless EGL contexts on Mesa's software renderer
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  # MD5 and SHA-1 digests
  libssl-dev
  # script runtime: embedding library and the C# compiler of the engine and test assemblies
  mono-devel libmono-2.0-dev mono-mcs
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
