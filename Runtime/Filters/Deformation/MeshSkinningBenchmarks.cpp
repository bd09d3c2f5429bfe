// CPU skinning of 100,000 vertices for each bone count and channel set: ours as eight skinned
// meshes deformed in one job group (as the device runs a frame's skins), beside a single-threaded
// GLM loop over the same vertices doing the same arithmetic with exact normalisation.
#include "Runtime/Filters/Deformation/MeshSkinning.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/PhysicalCores.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Divides evenly by the eight meshes, 12,500 vertices each.
const int kVertexCount = 100000;
const int kMeshCount = 8;
const int kBoneCount = 32;

// Channel sets by benchmark argument: 0 positions, 1 with normals, 2 with normals and tangents.
int SkinStride(int channels)
{
    // Position takes 12 bytes, the normal 12 more and the tangent with its sign 16, which puts the
    // normal at byte 12 and the tangent at byte 24.
    return channels == 0 ? 12 : (channels == 1 ? 24 : 40);
}

// The input both benchmarks read and the output both write, so that they do the same work. The
// poses are kept twice, once in each library's matrix type, with the same values.
struct SkinningBenchmarkData
{
    std::vector<float> vertices[3];
    std::vector<BoneInfluence> four;
    std::vector<TwoBoneInfluence> two;
    std::vector<int32_t> one;
    std::vector<uint8_t> output;
    Matrix4x4f poses[kBoneCount];
    glm::mat4 glmPoses[kBoneCount];

    // The output is sized for the widest vertex, 40 bytes, and so holds the narrower channel sets
    // too.
    SkinningBenchmarkData() : four(kVertexCount), two(kVertexCount), one(kVertexCount), output((size_t)kVertexCount * 40)
    {
        // A fixed seed, so repeated runs measure the same vertices, weights and bones.
        std::mt19937 random(64);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
        for (int channels = 0; channels < 3; ++channels)
        {
            std::vector<float>& stream = vertices[channels];
            for (int v = 0; v < kVertexCount; ++v)
            {
                stream.insert(stream.end(), { value(random) * 5, value(random) * 5, value(random) * 5 });
                if (channels >= 1)
                    stream.insert(stream.end(), { 0.0f, 1.0f, 0.0f });
                if (channels >= 2)
                    stream.insert(stream.end(), { 1.0f, 0.0f, 0.0f, -1.0f });
            }
        }
        for (int v = 0; v < kVertexCount; ++v)
        {
            // The first weight lies between 0.5 and 1 and the others add 0.35, so the division
            // below makes the four sum to 1. A first weight of 0.65 gives a sum of 1 and stays as
            // it is.
            float weights[4] = { 0.5f + 0.5f * std::abs(value(random)), 0.2f, 0.1f, 0.05f };
            const float sum = weights[0] + weights[1] + weights[2] + weights[3];
            for (int k = 0; k < 4; ++k)
            {
                four[v].weight[k] = weights[k] / sum;
                four[v].boneIndex[k] = bone(random);
            }
            // Dropping two bones loses weight, so the remaining pair is scaled back to 1: 0.65 and
            // 0.2 become about 0.765 and 0.235.
            const float twoSum = four[v].weight[0] + four[v].weight[1];
            two[v] = { { four[v].weight[0] / twoSum, four[v].weight[1] / twoSum }, { four[v].boneIndex[0], four[v].boneIndex[1] } };
            // Slot 0 holds the largest weight, so the single bone is the dominant one.
            one[v] = four[v].boneIndex[0];
        }
        for (int b = 0; b < kBoneCount; ++b)
        {
            // The fixed w of 1 keeps the length at 1 or more, so the normalisation cannot divide
            // by zero.
            const Quaternionf rotation = Normalize(Quaternionf(value(random), value(random), value(random), 1.0f));
            poses[b].SetTR(Vector3f(value(random), value(random), value(random)), rotation);
            // Copies the 16 floats as they lie, which relies on both types storing a matrix in the
            // same column order.
            std::memcpy(&glmPoses[b][0][0], poses[b].GetPtr(), sizeof(float) * 16);
        }
    }

    // Untyped because the element size differs with the bone count; a caller that steps into the
    // array has to use the matching size.
    const void* Influences(int bonesPerVertex) const
    {
        if (bonesPerVertex == 4)
            return four.data();
        if (bonesPerVertex == 2)
            return two.data();
        return one.data();
    }
};

// Built on the first call and then shared by all runs. Both benchmarks call it before their timed
// loop, so the construction is not measured.
SkinningBenchmarkData& Data()
{
    static SkinningBenchmarkData data;
    return data;
}

// As the job scheduler's benchmark: the player's count, from the cores the process may use.
int SkinningWorkerCount()
{
    return GetJobWorkerCount(GetPhysicalCoreCount());
}

// Only submitting the group and waiting for it is timed; the scheduler, the records and their
// poses are set up before the loop and reused by each iteration.
void BM_SkinMeshesInJobsKorva(benchmark::State& state)
{
    const int bonesPerVertex = (int)state.range(0);
    const int channels = (int)state.range(1);
    SkinningBenchmarkData& data = Data();
    const int stride = SkinStride(channels);
    const int workers = SkinningWorkerCount();
    JobScheduler scheduler(workers, 2, -1);

    // Eight meshes that split the vertices between them, each a record of its own.
    std::vector<SkinMeshInfo> records(kMeshCount);
    const int perMesh = kVertexCount / kMeshCount;
    for (int m = 0; m < kMeshCount; ++m)
    {
        SkinMeshInfo& info = records[m];
        const int first = m * perMesh;
        info.bonesPerVertex = bonesPerVertex;
        // The influences are passed as bytes, so the start of a mesh is found with the size of the
        // element actually stored: mesh 3 begins at element 37,500.
        const size_t influenceSize = bonesPerVertex == 4 ? sizeof(BoneInfluence) : (bonesPerVertex == 2 ? sizeof(TwoBoneInfluence) : sizeof(int32_t));
        info.compactSkin = static_cast<const uint8_t*>(data.Influences(bonesPerVertex)) + influenceSize * first;
        info.boneCount = kBoneCount;
        info.inVertices = reinterpret_cast<const uint8_t*>(data.vertices[channels].data()) + (size_t)stride * first;
        info.outVertices = data.output.data() + (size_t)stride * first;
        info.inStride = stride;
        info.outStride = stride;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = channels >= 1;
        info.skinTangents = channels >= 2;
        // The last mesh takes whatever the division leaves over: nothing for 100,000, but 100,003
        // vertices would give it 12,503.
        info.vertexCount = m == kMeshCount - 1 ? kVertexCount - first : perMesh;
        info.Allocate();
        // Copies the whole pose array, so the block has to be allocated for kBoneCount matrices
        // first.
        std::memcpy(info.cachedPose, data.poses, sizeof(data.poses));
    }
    for (auto _ : state)
    {
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(kMeshCount);
        for (SkinMeshInfo& info : records)
            scheduler.SubmitJob(group, DeformSkinnedMeshJob, &info, nullptr);
        // The next iteration submits the same records and overwrites the same output, so the group
        // has to be finished here.
        scheduler.WaitForGroup(group);
        // Keeps the compiler from dropping writes whose results nothing reads.
        benchmark::DoNotOptimize(data.output.data());
        benchmark::ClobberMemory();
    }
    // The jobs read the poses but do not free them, so the blocks go back here, after the last
    // wait.
    for (const SkinMeshInfo& info : records)
        info.Release();
    // Counts vertices, which makes the rates of the two benchmarks comparable.
    state.SetItemsProcessed(state.iterations() * kVertexCount);
    // The workers plus the thread that submits and waits.
    state.counters["threads"] = workers + 1;
}
// Wall time, because the work runs on threads whose CPU time the calling thread's clock does not
// show.
BENCHMARK(BM_SkinMeshesInJobsKorva)->ArgsProduct({ { 1, 2, 4 }, { 0, 1, 2 } })->UseRealTime();

// The bone count is a template argument, so these branches are settled at compile time rather than
// for each vertex.
template<int kBones>
glm::mat4 BlendGlm(const SkinningBenchmarkData& data, int v)
{
    if (kBones == 1)
        return data.glmPoses[data.one[v]];
    if (kBones == 2)
        return data.two[v].weight[0] * data.glmPoses[data.two[v].boneIndex[0]] + data.two[v].weight[1] * data.glmPoses[data.two[v].boneIndex[1]];
    const BoneInfluence& influence = data.four[v];
    return influence.weight[0] * data.glmPoses[influence.boneIndex[0]] + influence.weight[1] * data.glmPoses[influence.boneIndex[1]]
        + influence.weight[2] * data.glmPoses[influence.boneIndex[2]] + influence.weight[3] * data.glmPoses[influence.boneIndex[3]];
}

template<int kBones>
void SkinWithGlm(const SkinningBenchmarkData& data, int channels, uint8_t* output)
{
    const int stride = SkinStride(channels);
    const uint8_t* input = reinterpret_cast<const uint8_t*>(data.vertices[channels].data());
    for (int v = 0; v < kVertexCount; ++v)
    {
        const float* in = reinterpret_cast<const float*>(input + (size_t)v * stride);
        float* out = reinterpret_cast<float*>(output + (size_t)v * stride);
        const glm::mat4 m = BlendGlm<kBones>(data, v);
        // A w of 1 lets the bones' translation act on the position; the directions below use the
        // 3x3 part, which leaves it out.
        const glm::vec4 p = m * glm::vec4(in[0], in[1], in[2], 1.0f);
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        if (channels >= 1)
        {
            const glm::vec3 n = glm::normalize(glm::mat3(m) * glm::vec3(in[3], in[4], in[5]));
            out[3] = n.x;
            out[4] = n.y;
            out[5] = n.z;
        }
        if (channels >= 2)
        {
            const glm::vec3 t = glm::normalize(glm::mat3(m) * glm::vec3(in[6], in[7], in[8]));
            out[6] = t.x;
            out[7] = t.y;
            out[8] = t.z;
            // The sign is not a coordinate and passes through unchanged.
            out[9] = in[9];
        }
    }
}

// Runs on the calling thread alone and picks the loop once per iteration, outside the vertices.
void BM_SkinMeshesGLM(benchmark::State& state)
{
    const int bonesPerVertex = (int)state.range(0);
    const int channels = (int)state.range(1);
    SkinningBenchmarkData& data = Data();
    for (auto _ : state)
    {
        if (bonesPerVertex == 1)
            SkinWithGlm<1>(data, channels, data.output.data());
        else if (bonesPerVertex == 2)
            SkinWithGlm<2>(data, channels, data.output.data());
        else
            SkinWithGlm<4>(data, channels, data.output.data());
        benchmark::DoNotOptimize(data.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_SkinMeshesGLM)->ArgsProduct({ { 1, 2, 4 }, { 0, 1, 2 } })->UseRealTime();
}
