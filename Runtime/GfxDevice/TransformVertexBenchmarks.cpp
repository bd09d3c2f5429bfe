// Transforming 100,000 interleaved vertices (position and normal, as a mesh holds them) into a
// packed stream: ours beside a plain GLM loop over the same block doing the same arithmetic
// (point by the 4×4, normal by the 3×3 with the uniform scale divided out). Read as a ratio.
#include "Runtime/GfxDevice/TransformVertex.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Times two loops over one shared data set, so both read the same vertices and matrix and write to
// the same destination buffer. Data builds the set on its first call, which each benchmark makes
// before its timed loop, so the set-up is not measured. Each iteration transforms the whole array,
// and both report vertices as items, which makes their rates directly comparable.
const unsigned int kVertexCount = 100000;

struct SourceVertex
{
    Vector3f position;
    Vector3f normal;
};

struct TransformVertexData
{
    std::vector<SourceVertex> source;
    std::vector<uint8_t> destination;
    Matrix4x4f matrix;
    glm::mat4 glmMatrix;

    // Two packed three-float vectors per vertex take 24 bytes, 2,400,000 in all, which matches the
    // stride TransformVerticesStridedREF computes when only position and normal are present.
    TransformVertexData() : source(kVertexCount), destination(kVertexCount * 2 * sizeof(Vector3f))
    {
        std::mt19937 random(48);
        std::uniform_real_distribution<float> value(-10, 10);
        for (SourceVertex& vertex : source)
        {
            vertex.position = Vector3f(value(random), value(random), value(random));
            vertex.normal = NormalizeSafe(Vector3f(value(random), value(random), value(random)), Vector3f::yAxis);
        }
        const Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
        // The scale has to be uniform, because both loops divide the 3x3 part by the length of its
        // first column alone. Here that length is 2, and dividing by it leaves a pure rotation, so
        // unit normals stay unit length.
        matrix.SetTRS(Vector3f(3, -1, 2), rotation, Vector3f(2, 2, 2));
        // Both matrices store their 16 floats column by column, so a raw copy needs no transpose.
        std::memcpy(&glmMatrix[0][0], matrix.GetPtr(), sizeof(float) * 16);
    }
};

TransformVertexData& Data()
{
    static TransformVertexData data;
    return data;
}

void BM_TransformVerticesKorva(benchmark::State& state)
{
    TransformVertexData& data = Data();
    const StridedChannel position { reinterpret_cast<const uint8_t*>(&data.source[0].position), sizeof(SourceVertex) };
    const StridedChannel normal { reinterpret_cast<const uint8_t*>(&data.source[0].normal), sizeof(SourceVertex) };
    // A null channel adds nothing to the output stride.
    const StridedChannel none { nullptr, 0 };
    for (auto _ : state)
    {
        TransformVerticesStridedREF(position, normal, none, none, none, none, data.destination.data(), data.matrix, kVertexCount);
        benchmark::DoNotOptimize(data.destination.data());
        // Makes the compiler assume the written buffer is read, so the stores cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformVerticesKorva);

void BM_TransformVerticesGLM(benchmark::State& state)
{
    TransformVertexData& data = Data();
    for (auto _ : state)
    {
        // Derived inside the timed loop because TransformVerticesStridedREF also works out its
        // normal matrix on every call.
        glm::mat3 normalMatrix(data.glmMatrix);
        const float scale = glm::length(normalMatrix[0]);
        if (scale > 1e-6f)
            normalMatrix /= scale;
        glm::vec3* out = reinterpret_cast<glm::vec3*>(data.destination.data());
        for (const SourceVertex& vertex : data.source)
        {
            const glm::vec4 p = data.glmMatrix * glm::vec4(vertex.position.x, vertex.position.y, vertex.position.z, 1.0f);
            out[0] = glm::vec3(p);
            out[1] = normalMatrix * glm::vec3(vertex.normal.x, vertex.normal.y, vertex.normal.z);
            out += 2;
        }
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformVerticesGLM);
}
