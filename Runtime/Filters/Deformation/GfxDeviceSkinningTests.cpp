// CPU skinning through the device: targets filled by the job workers, unmapped in submission
// order once the group is done; a failed map or a task past the announced count is refused
// alone, with its skinning record released.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Deformation/MeshSkinning.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
const int kVertexCount = 64;
const int kBoneCount = 4;
// Position, then normal.
const int kSkinnedStride = 24;

// Owns the arrays that a skinning record points into: MakeSkin stores raw pointers to both
// vectors, so a mesh has to stay alive and unchanged until EndSkinning has returned.
struct SourceMesh
{
    std::vector<float> vertices;
    std::vector<BoneInfluence> influences;
};

// Vertex v starts at base = 100 * seed + v: seed 2, vertex 5 lies at (205, 102.5, -205). With 64
// vertices to a mesh, two seeds never share a position, so a target filled from the wrong mesh
// shows.
SourceMesh MakeMesh(int seed)
{
    SourceMesh mesh;
    for (int v = 0; v < kVertexCount; ++v)
    {
        const float base = (float)(seed * 100 + v);
        mesh.vertices.insert(mesh.vertices.end(), { base, base * 0.5f, -base, 0.0f, 1.0f, 0.0f });
        BoneInfluence influence;
        // Four different weights that sum to 1: a slot paired with the wrong bone changes the
        // result.
        influence.weight[0] = 0.4f;
        influence.weight[1] = 0.3f;
        influence.weight[2] = 0.2f;
        influence.weight[3] = 0.1f;
        // The bones rotate with the vertex: vertex 5 is bound to bones 1, 2, 3 and 0, in falling
        // order of weight.
        for (int k = 0; k < 4; ++k)
            influence.boneIndex[k] = (v + k) % kBoneCount;
        mesh.influences.push_back(influence);
    }
    return mesh;
}

// Bone b moves by (b + seed, 2b, 3b); a vertex moves by the weighted sum.
SkinMeshInfo MakeSkin(const SourceMesh& mesh, int seed)
{
    SkinMeshInfo info;
    info.bonesPerVertex = 4;
    info.compactSkin = mesh.influences.data();
    info.boneCount = kBoneCount;
    info.inVertices = mesh.vertices.data();
    info.inStride = kSkinnedStride;
    info.outStride = kSkinnedStride;
    info.normalOffset = 12;
    info.skinNormals = true;
    info.vertexCount = kVertexCount;
    // Comes after boneCount is set, since that count sizes the block cachedPose points into. The
    // block is not freed here: the record is handed to the device, which gives it back whether the
    // task runs or is refused.
    info.Allocate();
    for (int b = 0; b < kBoneCount; ++b)
    {
        info.cachedPose[b].SetIdentity();
        info.cachedPose[b].SetTranslate(Vector3f((float)(b + seed), 2.0f * b, 3.0f * b));
    }
    return info;
}

// Works out the expected position without matrices, which is enough because the bones only
// translate. Vertex 0 with seed 0 has bones 0 to 3 and moves by 0.3 + 0.4 + 0.3 = 1 in x, 2 in y
// and 3 in z; a higher seed adds itself to x.
void ExpectSkinned(const SourceMesh& mesh, int seed, const std::vector<uint8_t>& memory, const char* what)
{
    // Leaves this helper on a wrong size, before the copies below could read past the end.
    ASSERT_EQ(memory.size(), (size_t)kVertexCount * kSkinnedStride) << what;
    for (int v = 0; v < kVertexCount; ++v)
    {
        float moved[3] = {};
        for (int k = 0; k < 4; ++k)
        {
            const int b = mesh.influences[v].boneIndex[k];
            const float w = mesh.influences[v].weight[k];
            moved[0] += w * (b + seed);
            moved[1] += w * 2.0f * b;
            moved[2] += w * 3.0f * b;
        }
        float out[6];
        std::memcpy(out, memory.data() + (size_t)v * kSkinnedStride, sizeof(out));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[c], mesh.vertices[v * 6 + c] + moved[c], 1e-3f) << what << " vertex " << v;
        // Translation leaves the normal at (0, 1, 0); the wider tolerance makes room for the
        // loop's approximate normalisation.
        EXPECT_NEAR(out[4], 1.0f, 1e-2f) << what << " normal of vertex " << v;
    }
}

// Gives each test a scheduler of its own. The trace is declared before the device that takes its
// address, so it also outlives it; the tests pass the same trace to their buffers, which puts all
// maps and unmaps in one sequence.
class GfxDeviceSkinningFixture : public testing::Test
{
protected:
    void SetUp() override { CreateJobScheduler(); }
    void TearDown() override { DestroyJobScheduler(); }

    std::vector<std::string> trace;
    RecordingGfxDevice device { &trace };
};
}

TEST_F(GfxDeviceSkinningFixture, JobsFillEveryTargetAndUnmapInSubmissionOrder)
{
    const int kMeshes = 6;
    std::vector<SourceMesh> meshes;
    // Held by pointer so that a buffer keeps its address while the vector grows; the device is
    // given that address.
    std::vector<std::unique_ptr<RecordingVBO> > targets;
    for (int i = 0; i < kMeshes; ++i)
    {
        meshes.push_back(MakeMesh(i));
        targets.push_back(std::make_unique<RecordingVBO>(trace, "vbo" + std::to_string(i), kVertexCount, kSkinnedStride));
    }
    device.BeginSkinning(kMeshes);
    for (int i = 0; i < kMeshes; ++i)
        EXPECT_TRUE(device.SkinMesh(MakeSkin(meshes[i], i), targets[i].get()));
    device.EndSkinning();

    // Six maps and then six unmaps, both by index, in whatever order the workers finish.
    std::vector<std::string> expected;
    for (int i = 0; i < kMeshes; ++i)
        expected.push_back("vbo" + std::to_string(i) + " Map 0");
    for (int i = 0; i < kMeshes; ++i)
        expected.push_back("vbo" + std::to_string(i) + " Unmap 0");
    EXPECT_EQ(trace, expected);
    for (int i = 0; i < kMeshes; ++i)
    {
        ExpectSkinned(meshes[i], i, targets[i]->GetMemory(), ("mesh " + std::to_string(i)).c_str());
        EXPECT_FALSE(targets[i]->IsVertexStreamMapped(0));
    }
}

TEST_F(GfxDeviceSkinningFixture, AFailedMapRefusesOnlyThatTaskAndReleasesIt)
{
    // Taken before any record exists, so the comparison at the end counts just this test's blocks.
    const int allocationsBefore = GetMemoryManager().GetAllocCount(kMemSkinning);
    const SourceMesh first = MakeMesh(0);
    const SourceMesh second = MakeMesh(1);
    const SourceMesh third = MakeMesh(2);
    RecordingVBO good(trace, "good", kVertexCount, kSkinnedStride);
    RecordingVBO failing(trace, "failing", kVertexCount, kSkinnedStride);
    failing.failMap = true;
    RecordingVBO last(trace, "last", kVertexCount, kSkinnedStride);

    device.BeginSkinning(3);
    EXPECT_TRUE(device.SkinMesh(MakeSkin(first, 0), &good));
    // The failure sits between two good tasks, to show that neither the one already submitted nor
    // the one after it is disturbed.
    EXPECT_FALSE(device.SkinMesh(MakeSkin(second, 1), &failing));
    EXPECT_TRUE(device.SkinMesh(MakeSkin(third, 2), &last));
    device.EndSkinning();

    // The failed map is still traced, but has no unmap to match it.
    EXPECT_EQ(trace, (std::vector<std::string> { "good Map 0", "failing Map 0", "last Map 0", "good Unmap 0", "last Unmap 0" }));
    ExpectSkinned(first, 0, good.GetMemory(), "before the failure");
    ExpectSkinned(third, 2, last.GetMemory(), "after the failure");
    // No job may have written here. The assertion stops at the first wrong byte instead of
    // reporting up to 64 * 24 = 1536 of them.
    for (uint8_t byte : failing.GetMemory())
        ASSERT_EQ(byte, 0);
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemSkinning), allocationsBefore);
}

TEST_F(GfxDeviceSkinningFixture, TasksPastTheAnnouncedCountAreRefused)
{
    const int allocationsBefore = GetMemoryManager().GetAllocCount(kMemSkinning);
    const SourceMesh mesh = MakeMesh(0);
    RecordingVBO announced(trace, "announced", kVertexCount, kSkinnedStride);
    RecordingVBO extra(trace, "extra", kVertexCount, kSkinnedStride);
    AllocatorTestLog log;

    device.BeginSkinning(1);
    EXPECT_TRUE(device.SkinMesh(MakeSkin(mesh, 0), &announced));
    // Refused before its buffer is mapped: the trace expected below has no entry for it. Its
    // record has a block of its own, although it shares the mesh with the first.
    EXPECT_FALSE(device.SkinMesh(MakeSkin(mesh, 0), &extra));
    device.EndSkinning();

    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].find("more meshes than BeginSkinning"), std::string::npos);
    EXPECT_EQ(trace, (std::vector<std::string> { "announced Map 0", "announced Unmap 0" }));
    ExpectSkinned(mesh, 0, announced.GetMemory(), "the announced task");
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemSkinning), allocationsBefore);
}

TEST(GfxDeviceSkinning, WithoutASchedulerOrTargetTheCallerSkinsIntoItsOwnBuffer)
{
    // A plain TEST, so no fixture has created a scheduler; one left over from elsewhere would take
    // this test down the wrong path.
    ASSERT_EQ(GetJobScheduler(), nullptr);
    RecordingGfxDevice device;
    const SourceMesh mesh = MakeMesh(3);
    std::vector<uint8_t> output((size_t)kVertexCount * kSkinnedStride);
    SkinMeshInfo info = MakeSkin(mesh, 3);
    // With no target to map, the record itself has to say where the vertices go.
    info.outVertices = output.data();
    device.BeginSkinning(1);
    EXPECT_TRUE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
    ExpectSkinned(mesh, 3, output, "no target buffer");
}
