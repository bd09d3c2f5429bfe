// Reading terrain data with a 2049 x 2049 heightmap through the streamed reader (the heights as
// one block) against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Measures how fast serialized terrain data is read back, next to a memcpy of the same buffer, so
// the gap between the two rates is the cost of the reader. One LargeTerrain serves both
// benchmarks: its constructor starts the engine classes, writes a source terrain into bytes, and
// leaves a target that the read benchmark overwrites in every iteration.
struct LargeTerrain
{
    TerrainData* source = nullptr;
    TerrainData* target = nullptr;
    // Kept for the whole run: not temporary memory, which must go back in the order it came.
    dynamic_array<uint8_t> bytes {kMemTerrain};

    LargeTerrain()
    {
        StartEngineClassesOnce();
        source = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        target = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        source->GetHeightmap().SetResolution(2049);
        MemoryCacheWriter sink(bytes);
        StreamedBinaryWrite<false> write;
        write.Init(0, BuildTargetSelection::NoTarget());
        write.GetCache().InitWrite(sink);
        source->VirtualRedirectTransfer(write);
        write.GetCache().CompleteWriting();
    }
};

LargeTerrain& GetLargeTerrain()
{
    // Built on the first call, which both benchmarks make before their timed loop, so the setup is
    // not measured.
    static LargeTerrain terrain;
    return terrain;
}

void BM_TerrainDataReadHeightmap2049(benchmark::State& state)
{
    LargeTerrain& terrain = GetLargeTerrain();
    for (auto _ : state)
    {
        // The cache reader is set up anew in each iteration, so its cost is part of the measured
        // time.
        MemoryCacheReader source(terrain.bytes);
        StreamedBinaryRead<false> read;
        read.Init(0);
        read.GetCache().InitRead(source, 0, terrain.bytes.size());
        terrain.target->VirtualRedirectTransfer(read);
        read.GetCache().End();
        benchmark::DoNotOptimize(terrain.target->GetHeightmap().GetHeights().data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)terrain.bytes.size());
}
BENCHMARK(BM_TerrainDataReadHeightmap2049);

void BM_MemcpyHeightmap2049Baseline(benchmark::State& state)
{
    LargeTerrain& terrain = GetLargeTerrain();
    // Allocated and zeroed before the loop, so the timing covers copying alone.
    std::vector<uint8_t> target(terrain.bytes.size());
    for (auto _ : state)
    {
        memcpy(target.data(), terrain.bytes.data(), terrain.bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    // Counts the whole serialized asset, as the read benchmark does, which keeps the two rates
    // comparable.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)terrain.bytes.size());
}
BENCHMARK(BM_MemcpyHeightmap2049Baseline);
}
