// Reading a 100 000-vertex mesh stored at compression level 3 (positions, normals, tangents,
// texture coordinates and colours bit-packed) back into its vertex block and indices, beside
// memcpy of the same raw geometry; both count the raw geometry's bytes, so read the pair's MB/s
// as a ratio.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// One StoredMesh is built on first use: it generates a terrain grid, serializes it into a byte
// array and keeps a raw copy of the vertex block and index buffer. The first benchmark
// deserializes that array into a second mesh again and again, and the second copies the raw bytes.
// Both fetch the shared object before their timed loop, so the setup cost is not measured,
// whichever of them runs first.
const int kColumns = 400;
// 400 columns by 250 rows give 100 000 vertices. Both numbers must stay above 1, because the
// coordinates are divided by the count minus 1.
const int kRows = 250;

// Writes straight into the vertex block without conversion or bounds check. T has to match the
// channel's stored format, and there must be no more values than vertices.
template<class T>
void WriteChannel(const VertexData& data, ShaderChannel channel, const std::vector<T>& values)
{
    StrideIterator<T> out = data.MakeStrideIterator<T>(channel);
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
}

// The source and target are separate meshes, so the source stays intact as the reference for the
// check after the loop.
struct StoredMesh
{
    Mesh* mesh = nullptr;
    Mesh* target = nullptr;
    // Kept for the whole run: not temporary memory, which must go back in the order it came.
    dynamic_array<uint8_t> stored { kMemGeometry };
    // The vertex block followed by the index buffer; its size is the byte count both benchmarks
    // report.
    std::vector<uint8_t> rawGeometry;

    StoredMesh()
    {
        if (Object::ClassIDToRTTI(kMeshClassID) == nullptr)
        {
            Mesh::RegisterClass();
            Object::InitializeAllClasses();
        }
        mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        target = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));

        // A gently rolling terrain grid.
        const unsigned int count = kColumns * kRows;
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals;
        std::vector<Vector4f> tangents;
        std::vector<Vector2f> uvs;
        std::vector<ColorRGBA32> colors;
        for (int row = 0; row < kRows; ++row)
        {
            for (int column = 0; column < kColumns; ++column)
            {
                // Dividing by the count minus 1 makes the last column land exactly on 1, so the
                // terrain spans the full 0 to 100 along x.
                const float x = (float)column / (kColumns - 1);
                const float z = (float)row / (kRows - 1);
                const float slope = 0.3f * std::cos(x * 9.0f);
                positions.push_back(Vector3f(x * 100.0f, 3.0f * std::sin(x * 9.0f) * std::cos(z * 7.0f), z * 60.0f));
                normals.push_back(Normalize(Vector3f(-slope, 1.0f, 0.1f)));
                tangents.push_back(Vector4f(1.0f, slope, 0.0f, 1.0f));
                uvs.push_back(Vector2f(x, z));
                colors.push_back(ColorRGBA32((uint8_t)(x * 255), (uint8_t)(z * 255), 128, 255));
            }
        }
        // Needs a bit for each channel written below, since the resize lays out the vertex block
        // from this mask.
        const unsigned int mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelColor);
        mesh->ResizeVertices(count, mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
        WriteChannel(mesh->GetVertexData(), kShaderChannelVertex, positions);
        WriteChannel(mesh->GetVertexData(), kShaderChannelNormal, normals);
        WriteChannel(mesh->GetVertexData(), kShaderChannelTangent, tangents);
        WriteChannel(mesh->GetVertexData(), kShaderChannelTexCoord0, uvs);
        WriteChannel(mesh->GetVertexData(), kShaderChannelColor, colors);
        // The values were written through iterators, past the mesh's own setters, so the mesh has
        // to be told which channels changed.
        mesh->SetChannelsDirty(mask, false);

        // 16-bit indices reach the rows of the first 65536 vertices.
        std::vector<uint32_t> indices;
        // 65536 / 400 is 163 whole rows, so the highest index is 163 * 400 - 1 = 65199. The rows
        // after that have vertices but no triangles.
        const int indexedRows = 65536 / kColumns;
        for (int row = 0; row + 1 < indexedRows; ++row)
        {
            for (int column = 0; column + 1 < kColumns; ++column)
            {
                const uint32_t a = (uint32_t)(row * kColumns + column);
                const uint32_t b = a + 1;
                const uint32_t c = a + kColumns;
                // Two triangles per grid cell, sharing the edge from b to c. The first cell gives
                // 0, 400, 1 and 1, 400, 401.
                indices.insert(indices.end(), { a, c, b, b, c, c + 1 });
            }
        }
        mesh->SetIndices(indices.data(), (unsigned int)indices.size(), 0, kPrimitiveTriangles);
        // Set before the mesh is written, because the level decides the form in which the geometry
        // is stored.
        mesh->SetMeshCompression(3);
        WriteObjectToVector(*mesh, &stored);

        const VertexData& vertices = mesh->GetVertexData();
        rawGeometry.assign(vertices.GetDataPtr(), vertices.GetDataPtr() + vertices.GetDataSize());
        rawGeometry.insert(rawGeometry.end(), mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end());
    }
};

StoredMesh& GetStoredMesh()
{
    // A function-local static is built once, on the first call, and lives until the program ends.
    static StoredMesh stored;
    return stored;
}

void MeshLoad100kLevel3_Korva(benchmark::State& state)
{
    StoredMesh& data = GetStoredMesh();
    for (auto _ : state)
    {
        // The same target is used throughout, so from the second iteration on each read replaces a
        // mesh that is already full.
        ReadObjectFromVector(data.target, data.stored);
        benchmark::DoNotOptimize(data.target->GetVertexData().GetDataPtr());
    }
    // Checked once after the loop, outside the timing; counts and sizes are compared, not the
    // values.
    if (data.target->GetVertexCount() != data.mesh->GetVertexCount() || data.target->GetIndexBuffer().size() != data.mesh->GetIndexBuffer().size())
        state.SkipWithError("the stored mesh did not read back whole");
    state.SetBytesProcessed(state.iterations() * (int64_t)data.rawGeometry.size());
    // Set beside the raw size, this shows how far the mesh shrank in storage.
    state.counters["stored bytes"] = (double)data.stored.size();
}
BENCHMARK(MeshLoad100kLevel3_Korva)->Unit(benchmark::kMillisecond);

void MeshLoad100kLevel3_Memcpy(benchmark::State& state)
{
    StoredMesh& data = GetStoredMesh();
    // The vector zeroes its memory here, so the destination has been touched before timing starts.
    std::vector<uint8_t> copy(data.rawGeometry.size());
    for (auto _ : state)
    {
        memcpy(copy.data(), data.rawGeometry.data(), data.rawGeometry.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read; otherwise it could drop copies whose
        // result is overwritten by the next one.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)data.rawGeometry.size());
}
BENCHMARK(MeshLoad100kLevel3_Memcpy)->Unit(benchmark::kMillisecond);
}
