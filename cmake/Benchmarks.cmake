# One Google Benchmark program, KorvaBenchmarks, with every *Benchmarks.cpp of the tree.
if(NOT KORVA_SANITIZE STREQUAL "")
  return()
endif()
find_package(benchmark REQUIRED)
# oneTBB is a baseline of the job scheduler's benchmark only; the runtime never links it.
find_package(TBB REQUIRED)
# meshoptimizer is the baseline of the triangle stripper's benchmark only.
find_package(meshoptimizer REQUIRED)
file(GLOB_RECURSE benchmarkSources CONFIGURE_DEPENDS
  Runtime/*Benchmarks.cpp PlatformDependent/*Benchmarks.cpp External/*Benchmarks.cpp
  bindings/*Benchmarks.cpp Tests/*Benchmarks.cpp)
# The GL benchmarks read the built-in shaders from the source tree, as the tests do.
add_executable(KorvaBenchmarks ${benchmarkSources} Tests/Framework/BenchmarkMain.cpp Tests/Framework/TestBuildFolder.cpp)
target_link_libraries(KorvaBenchmarks PRIVATE KorvaRuntime benchmark::benchmark TBB::tbb meshoptimizer::meshoptimizer)
korva_precompile_standard_headers(KorvaBenchmarks <benchmark/benchmark.h>)
# The download benchmark's loopback server links OpenSSL for its HTTPS mode.
target_link_libraries(KorvaBenchmarks PRIVATE PkgConfig::SSL)
# The movie benchmark encodes its movie with libtheora's encoder and decodes the baseline with
# its newer decoding interface.
target_link_libraries(KorvaBenchmarks PRIVATE PkgConfig::MOVIEENC)
# ENet is the baseline of the UDP transport's benchmark only.
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
target_link_libraries(KorvaBenchmarks PRIVATE PkgConfig::ENET)
# zlib's deflate is the baseline of the network state packing benchmark.
find_package(ZLIB REQUIRED)
target_link_libraries(KorvaBenchmarks PRIVATE ZLIB::ZLIB)
