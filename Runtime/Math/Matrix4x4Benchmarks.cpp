// 4×4 multiply, general inverse, point transform and quaternion rotation, ours beside GLM on
// the same data; read each Korva/GLM pair as a ratio.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// The multiply benchmarks pair matrix i with matrix i + 1, so one pass over 256 matrices makes 255
// products; the other benchmarks do 256 operations per pass.
const int kCount = 256;

// Holds the same inputs in both libraries' types. Entry i of a glm vector has the same value as
// entry i of its partner, so the pairs must be filled together.
struct BenchmarkData
{
    std::vector<Matrix4x4f> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<Quaternionf> rotations;
    std::vector<glm::quat> glmRotations;
    std::vector<Vector3f> points;
    std::vector<glm::vec3> glmPoints;

    BenchmarkData()
    {
        // The fixed seed repeats the same inputs from run to run of one build, which keeps timings
        // comparable.
        std::mt19937 random(4);
        std::uniform_real_distribution<float> value(-2, 2);
        for (int i = 0; i < kCount; ++i)
        {
            // Adding 3 puts w between 1 and 5 before normalising, so the quaternion can't have
            // zero length.
            const Quaternionf q = Normalize(Quaternionf(value(random), value(random), value(random), value(random) + 3));
            Matrix4x4f m;
            m.SetTRS(Vector3f(value(random), value(random), value(random)), q, Vector3f(1 + value(random) * 0.1f, 1, 2));
            // The matrix stays invertible. With c written here, the determinant is that of the 3×3
            // block times 1 - c·k, where |k| is at most sqrt(12) / 0.8, about 4.33. As |c| is at
            // most 0.2, c·k stays below 0.87.
            m.Get(3, 0) = value(random) * 0.1f; // projective, so the general inverse has work to do
            matrices.push_back(m);
            glm::mat4 g;
            // A plain copy is enough because glm::mat4 also stores its sixteen floats column by
            // column.
            std::memcpy(&g[0][0], m.GetPtr(), sizeof(float) * 16);
            glmMatrices.push_back(g);
            rotations.push_back(q);
            // The glm::quat constructor takes w first, while Quaternionf takes it last.
            glmRotations.push_back(glm::quat(q.w, q.x, q.y, q.z));
            const Vector3f p(value(random), value(random), value(random));
            points.push_back(p);
            glmPoints.push_back(glm::vec3(p.x, p.y, p.z));
        }
    }
};

const BenchmarkData& GetData()
{
    // Built on the first call and shared afterwards. The benchmarks call GetData before their
    // timing loop, so building the data isn't measured.
    static const BenchmarkData data;
    return data;
}

void Multiply4x4_Korva(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    Matrix4x4f result;
    for (auto _ : state)
    {
        for (int i = 0; i + 1 < kCount; ++i)
        {
            // The result is a separate local because the product must not write over its inputs.
            MultiplyMatrices4x4(&data.matrices[i], &data.matrices[i + 1], &result);
            // Makes the compiler treat the result as used; otherwise it could drop the product
            // whose value nobody reads.
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

void Multiply4x4_GLM(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    glm::mat4 result;
    for (auto _ : state)
    {
        for (int i = 0; i + 1 < kCount; ++i)
        {
            result = data.glmMatrices[i] * data.glmMatrices[i + 1];
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

void Inverse4x4_Korva(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    Matrix4x4f result;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // The success flag is kept alive too, so the pivot tests behind it stay part of the
            // measured work.
            benchmark::DoNotOptimize(InvertMatrix4x4_Full(data.matrices[i].GetPtr(), result.GetPtr()));
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Inverse4x4_GLM(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    glm::mat4 result;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            result = glm::inverse(data.glmMatrices[i]);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void TransformPoint_Korva(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Vector3f result = data.matrices[i].MultiplyPoint3(data.points[i]);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void TransformPoint_GLM(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // GLM multiplies by the full matrix and then drops w, while MultiplyPoint3 leaves the
            // bottom row out. Neither side divides by w, so x, y and z still correspond.
            glm::vec3 result = glm::vec3(data.glmMatrices[i] * glm::vec4(data.glmPoints[i], 1.0f));
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void QuaternionRotate_Korva(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // The rotations were normalised when the data was built, as rotating by a quaternion
            // without a division by its length requires.
            Vector3f result = RotateVectorByQuat(data.rotations[i], data.points[i]);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void QuaternionRotate_GLM(benchmark::State& state)
{
    const BenchmarkData& data = GetData();
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            glm::vec3 result = data.glmRotations[i] * data.glmPoints[i];
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
} // namespace

// Registration order is run order, so the two halves of a pair stand next to each other in the
// report.
BENCHMARK(Multiply4x4_Korva);
BENCHMARK(Multiply4x4_GLM);
BENCHMARK(Inverse4x4_Korva);
BENCHMARK(Inverse4x4_GLM);
BENCHMARK(TransformPoint_Korva);
BENCHMARK(TransformPoint_GLM);
BENCHMARK(QuaternionRotate_Korva);
BENCHMARK(QuaternionRotate_GLM);
