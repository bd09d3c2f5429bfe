// The per-frame skinning on a device whose buffers keep what they get: what reaches the device and
// when, the skinned vertices read back, a freshly skinned pose in the first frame a culled renderer
// is seen again, the switch between CPU and GPU buffers, bone matrices from an animator in jobs,
// the cloth pass, device loss, and streams that cannot be skinned.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/CalculateSkinMatricesTask.h"
#include "Runtime/Filters/Deformation/SkinnedMeshTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/TestPhysics.h"

namespace
{
typedef std::vector<std::string> Trace;

// Absolute tolerance applied to x, y and z separately. It absorbs the rounding of float sines and
// matrix products while still telling apart poses that differ by tenths of a unit.
const float kSkinningEpsilon = 1e-4f;

void ExpectSkinnedNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kSkinningEpsilon) << what;
    EXPECT_NEAR(actual.y, expected.y, kSkinningEpsilon) << what;
    EXPECT_NEAR(actual.z, expected.z, kSkinningEpsilon) << what;
}

// Where a bar vertex goes when bone 0 stays at its bind position and bone 1 is turned about z.
Vector3f BarWithUpperTurned(int v, float degrees)
{
    // The turn is about the origin, so the expected value holds as long as bone 1 pivots there. A
    // corner at (0.2, 0.8) turned by 90 degrees goes to (0.2 * 0 - 0.8 * 1, 0.2 * 1 + 0.8 * 0) =
    // (-0.8, 0.2). The result's z is set to 0, which suits a flat bar.
    const Vector3f corner = SkinnedBar::Corner(v);
    if (SkinnedBar::BoneOf(v) == 0)
        return corner;
    const float radians = degrees * 3.14159265f / 180.0f;
    return Vector3f(corner.x * std::cos(radians) - corner.y * std::sin(radians), corner.x * std::sin(radians) + corner.y * std::cos(radians), 0.0f);
}

// Compares the buffer's positions with a function of the vertex index, so a test can state a whole
// pose as one lambda. The ASSERT on a null buffer leaves this helper alone: the calling test is
// marked failed but carries on.
void ExpectBarInBuffer(const SkinningTestVBO* vbo, const std::function<Vector3f(int)>& expected, const std::string& what)
{
    ASSERT_NE(vbo, nullptr) << what;
    for (int v = 0; v < SkinnedBar::kVertexCount; ++v)
        ExpectSkinnedNear(vbo->Position((unsigned int)v), expected(v), what + ", vertex " + std::to_string(v));
}

ChannelAssigns PositionChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    return channels;
}

// Hashes the characters without the terminating zero. The mesh's bone names and the skeleton's
// names both go through here, so equal names give equal hashes and PathHashesToIndices can match
// them.
uint32_t BoneNameHash(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), name, strlen(name)));
}

// The skeleton of one animator: world matrices by skeleton bone and the path hashes naming them.
// It answers only for that animator, so a binding kept past the animator's end shows.
class SkeletonAnimation : public IAnimation
{
public:
    // Hands out the matrix array itself, which CalculateSkinMatrices later casts back from void.
    // The array must therefore not be resized while a job may be reading it; the test changes
    // elements between updates and leaves the size alone.
    const void* GetGlobalSpaceSkeletonPose(const Korva::Component& component) override
    {
        EXPECT_EQ(&component, animator) << "asked for the pose of another animator";
        return &component == animator ? world.data() : nullptr;
    }
    // Counts its calls so that a test can tell this path from the job path. The indices are used
    // without a range check, so they must come from a successful PathHashesToIndices. A foreign
    // animator is reported and answered with false, although the matrices are written by then.
    bool CalculateWorldSpaceMatricesMainThread(Korva::Component& component, const uint16_t* indices, size_t count, Matrix4x4f* matrices) override
    {
        EXPECT_EQ(&component, animator) << "asked for the bones of another animator";
        ++mainThreadCalls;
        for (size_t i = 0; i < count; ++i)
            matrices[i] = world[indices[i]];
        return &component == animator;
    }
    // The null result is how a test turns the job off and sends the update to
    // CalculateWorldSpaceMatricesMainThread.
    CalculateAnimatorSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() override { return withJob ? &CalculateSkinMatrices : nullptr; }
    // Linear search that turns each mesh bone's hash into a skeleton index. With the skeleton {
    // Root, Arm, Hip }, the names { Hip, Arm } give { 2, 1 }. The first match wins. One unknown
    // hash fails the whole request, and the indices found before it stay written.
    bool PathHashesToIndices(Korva::Component&, const uint32_t* pathHashes, size_t count, uint16_t* indices) override
    {
        for (size_t i = 0; i < count; ++i)
        {
            size_t found = 0;
            while (found < hashes.size() && hashes[found] != pathHashes[i])
                ++found;
            if (found == hashes.size())
                return false;
            indices[i] = (uint16_t)found;
        }
        return true;
    }

    // Job entry point. It is static because it is passed as a plain function pointer, so all it
    // knows comes from the task. For mesh bone i it writes rootPose × pose[skeletonIndices[i]] ×
    // bindPose[i]: the pose is read by skeleton index, while the bind pose and the output go by
    // mesh bone.
    static bool CalculateSkinMatrices(void* userData)
    {
        CalculateSkinMatricesTask& task = *static_cast<CalculateSkinMatricesTask*>(userData);
        const Matrix4x4f* pose = static_cast<const Matrix4x4f*>(task.skeletonPose);
        for (int i = 0; i < task.boneCount; ++i)
        {
            Matrix4x4f posed;
            MultiplyMatrices4x4(&task.rootPose, &pose[task.skeletonIndices[i]], &posed);
            MultiplyMatrices4x4(&posed, &task.bindPose[i], &task.outPose[i]);
        }
        // One count per task, not per bone: two bones in one renderer still make one run.
        ++s_JobRuns;
        return true;
    }

    // Set once the component exists and put back to null when it is destroyed. From then on a
    // query for any component fails the expectation in the pose and matrix calls.
    Korva::Component* animator = nullptr;
    // Runs parallel to world: the index found here is the index of that bone's matrix there.
    std::vector<uint32_t> hashes;
    std::vector<Matrix4x4f> world;
    bool withJob = true;
    int mainThreadCalls = 0;
    // Atomic because worker threads may raise it, and static because the job function has no
    // instance. It outlives a single test, so a test sets it to 0 before counting.
    static inline std::atomic<int> s_JobRuns { 0 };
};

// Keeps what the cloth hand-off gives it; nothing else is asked of it here.
class ClothPhysics : public TestPhysics
{
public:
    // Records the raw pointers without copying what they point to. They can be compared with the
    // renderer's memory afterwards, but hold good only until that memory is reallocated.
    void SetUpSkinnedBuffersOnSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, size_t stride) override
    {
        handOffs.push_back({ &cloth, vertices, normals, tangents, stride });
    }

    // The order of the fields matters, since the hand-off above fills them by position in a braced
    // list.
    struct HandOff
    {
        SkinnedCloth* cloth;
        void* vertices;
        void* normals;
        void* tangents;
        size_t stride;
    };
    std::vector<HandOff> handOffs;
};

class SkinnedMeshUpdate : public SkinnedMeshFixture
{
protected:
    // The installed physics service is remembered before a test can replace it with a local object
    // of its own.
    void SetUp() override
    {
        SkinnedMeshFixture::SetUp();
        m_InstalledPhysics = GetIPhysics();
    }

    void TearDown() override
    {
        // The animation service a test installs is a local of the test body and is already gone
        // here, so the pointer is cleared before the base class cleans up its objects.
        SetAnimationInterface(nullptr);
        // The physics module's own service goes back for its clean-up.
        SetIPhysics(m_InstalledPhysics);
        if (m_PlayerSettings != nullptr)
        {
            // The context lets go of the settings before they are destroyed, so it does not hold a
            // dangling pointer in between.
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
            DestroySingleObject(m_PlayerSettings);
        }
        SkinnedMeshFixture::TearDown();
    }

    // Makes the player settings on the first call and reuses them afterwards, so a test can flip
    // the switch repeatedly. Tests that do not call it leave m_PlayerSettings null, which TearDown
    // checks for.
    void AllowGPUSkinning(bool allow)
    {
        if (m_PlayerSettings == nullptr)
        {
            m_PlayerSettings = static_cast<PlayerSettings*>(CreateGameManager(kPlayerSettingsClassID));
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PlayerSettings);
        }
        m_PlayerSettings->gpuSkinning = allow;
    }

    static void Update() { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr); }

    // The device's skinning and buffer calls, without the state calls around them.
    Trace TakeSkinning()
    {
        // The entry "vbo" stands for the lines of all numbered buffers, such as "vbo1 Map 0", and
        // "UpdateSkin" for both the source-data and the bone-pose calls. Taking also empties the
        // trace, so tests call this and drop the result to start from a clean record.
        return TakeTrace({ "CreateVBO", "DeleteVBO", "vbo", "BeginSkinning", "SkinMesh", "EndSkinning", "InsertCPUFence", "SkinOnGPU", "UpdateSkin", "WaitOnCPUFence" });
    }

    PlayerSettings* m_PlayerSettings = nullptr;
    IPhysics* m_InstalledPhysics = nullptr;
};
}

TEST_F(SkinnedMeshUpdate, WithNoRendererSeenTheUpdateMakesNoDeviceCall)
{
    // The renderer exists and is active but is not passed to Frame, so nothing has seen it when
    // the update runs.
    MakeSkinned(MakeBarMesh(), MakeBarBones());
    Drain();
    device.trace.clear();
    Update();
    // The message is evaluated only when the expectation fails, and then the trace has a first
    // line to show.
    EXPECT_TRUE(device.trace.empty()) << device.trace.front();
}

TEST_F(SkinnedMeshUpdate, SeenRenderersAreSkinnedInJobsIntoBuffersOfTheirOwnFilledOnlyWhenNeeded)
{
    Mesh* mesh = MakeBarMesh();
    std::vector<Transform*> bones = MakeBarBones();
    bones[1]->SetLocalRotation(SkinnedTestRotationZ(90.0f));
    SkinnedMeshRenderer* a = MakeSkinned(mesh, bones, "A");
    // B is placed one up: the vertices are skinned into its own space.
    SkinnedMeshRenderer* b = MakeSkinned(mesh, bones, "B", Vector3f(0.0f, 1.0f, 0.0f));
    // The frame leaves both renderers seen but not yet skinned into buffers, which is why the
    // first step below still expects CreateVBO.
    Frame({ a, b });
    TakeSkinning();

    // The steps build on each other and cannot be reordered: buffer numbers, fence numbers and the
    // lost flag carry over. In every trace, buffers are made and filled before BeginSkinning.
    // Mapping happens between BeginSkinning and EndSkinning, and unmapping after it, when the jobs
    // no longer write into the mapped memory.
    const struct
    {
        const char* step;
        std::function<void()> act;
        Trace calls;
    } steps[] = {
        { "first skinning: the buffers are made and filled", [] {},
            { "CreateVBO vbo1", "vbo1 SetVertexStreamMode 0 2", "vbo1 SetIndicesDynamic 0", "vbo1 SetMappedFromRenderThread 1", "vbo1 UpdateVertexData 8", "vbo1 UpdateIndexData 12",
                "CreateVBO vbo2", "vbo2 SetVertexStreamMode 0 2", "vbo2 SetIndicesDynamic 0", "vbo2 SetMappedFromRenderThread 1", "vbo2 UpdateVertexData 8", "vbo2 UpdateIndexData 12",
                "BeginSkinning 2", "SkinMesh bones 2 blendshapes 0 into vbo1", "vbo1 Map 0", "SkinMesh bones 2 blendshapes 0 into vbo2", "vbo2 Map 0",
                "EndSkinning", "vbo1 Unmap 0", "vbo2 Unmap 0", "InsertCPUFence" } },
        { "nothing changed: only skinning", [] {},
            { "BeginSkinning 2", "SkinMesh bones 2 blendshapes 0 into vbo1", "vbo1 Map 0", "SkinMesh bones 2 blendshapes 0 into vbo2", "vbo2 Map 0",
                "EndSkinning", "vbo1 Unmap 0", "vbo2 Unmap 0", "InsertCPUFence" } },
        // The edit waits for the render thread to pass the frame that handed out the mesh.
        { "the mesh changed: both are filled again", [&] { const ColorRGBA32 white[8] = {}; mesh->SetColors(white, 8); },
            { "WaitOnCPUFence 2", "vbo1 SetMappedFromRenderThread 1", "vbo1 UpdateVertexData 8", "vbo1 UpdateIndexData 12",
                "vbo2 SetMappedFromRenderThread 1", "vbo2 UpdateVertexData 8", "vbo2 UpdateIndexData 12",
                "BeginSkinning 2", "SkinMesh bones 2 blendshapes 0 into vbo1", "vbo1 Map 0", "SkinMesh bones 2 blendshapes 0 into vbo2", "vbo2 Map 0",
                "EndSkinning", "vbo1 Unmap 0", "vbo2 Unmap 0", "InsertCPUFence" } },
        // B was seen first, so it is first in the list and got the first buffer.
        { "B's buffer lost its contents", [&] { BufferOf(*b)->lost = true; },
            { "vbo1 SetMappedFromRenderThread 1", "vbo1 UpdateVertexData 8", "vbo1 UpdateIndexData 12",
                "BeginSkinning 2", "SkinMesh bones 2 blendshapes 0 into vbo1", "vbo1 Map 0", "SkinMesh bones 2 blendshapes 0 into vbo2", "vbo2 Map 0",
                "EndSkinning", "vbo1 Unmap 0", "vbo2 Unmap 0", "InsertCPUFence" } },
        { "the device let go of everything",
            [&] {
                // The flag is taken back while the buffer still exists; the unload on the next
                // line deletes it.
                BufferOf(*b)->lost = false;
                SkinnedMeshRenderer::UnloadAllSkins();
                EXPECT_EQ(device.GetTotalVBOCount(), 0);
                SkinnedMeshRenderer::LoadAllSkins();
                // Drops the deletions and whatever the reload did, so the expected calls begin
                // with the update making vbo3 and vbo4.
                device.trace.clear();
            },
            { "CreateVBO vbo3", "vbo3 SetVertexStreamMode 0 2", "vbo3 SetIndicesDynamic 0", "vbo3 SetMappedFromRenderThread 1", "vbo3 UpdateVertexData 8", "vbo3 UpdateIndexData 12",
                "CreateVBO vbo4", "vbo4 SetVertexStreamMode 0 2", "vbo4 SetIndicesDynamic 0", "vbo4 SetMappedFromRenderThread 1", "vbo4 UpdateVertexData 8", "vbo4 UpdateIndexData 12",
                "BeginSkinning 2", "SkinMesh bones 2 blendshapes 0 into vbo3", "vbo3 Map 0", "SkinMesh bones 2 blendshapes 0 into vbo4", "vbo4 Map 0",
                "EndSkinning", "vbo3 Unmap 0", "vbo4 Unmap 0", "InsertCPUFence" } },
    };
    for (const auto& step : steps)
    {
        step.act();
        Update();
        EXPECT_EQ(TakeSkinning(), step.calls) << step.step;
        // The buffer is looked up anew in each step, because the last step replaces both and an
        // earlier pointer would dangle.
        ExpectBarInBuffer(BufferOf(*a), [](int v) { return BarWithUpperTurned(v, 90.0f); }, std::string(step.step) + ", A");
        // Both renderers share the bones, so the world positions agree and B's differ only by its
        // offset: a vertex at y 0.2 in A is expected at y -0.8 in B.
        ExpectBarInBuffer(BufferOf(*b), [](int v) { return BarWithUpperTurned(v, 90.0f) - Vector3f(0.0f, 1.0f, 0.0f); }, std::string(step.step) + ", B");
    }
}

TEST_F(SkinnedMeshUpdate, ARendererSeenAgainAfterBeingCulledDrawsAFreshPoseInItsFirstFrame)
{
    std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer* renderer = MakeSkinned(MakeBarMesh(), bones);
    // Updating the bounds off screen does not make a culled renderer skinned.
    renderer->SetUpdateWhenOffscreen(true);
    // Two frames are needed: the first marks the renderer as seen after its own skinning has run,
    // and the second one's update skins it.
    Frame({ renderer });
    Frame({ renderer });
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, 0.0f); }, "seen at rest");

    // Lets the renderer drop out of the visible list, which the next expectation confirms before
    // the rest of the test relies on it.
    Frame({});
    Frame({});
    EXPECT_FALSE(renderer->IsInVisibleList());
    // The bone turns while the renderer is culled, so the buffer still holds the rest pose.
    // Drawing those old vertices would show up as 0 degrees instead of -90.
    bones[1]->SetLocalRotation(SkinnedTestRotationZ(-90.0f));
    TakeSkinning();
    Frame({});
    EXPECT_TRUE(TakeSkinning().empty()) << "a culled renderer is not skinned";

    // Seen again after this frame's skinning ran: its first draw skins it first.
    Frame({ renderer });
    EXPECT_TRUE(TakeSkinning().empty());
    // Render finds the renderer not yet skinned and runs a skinning pass for it alone before the
    // draw. vbo1 was kept while the renderer was culled, so nothing is created or filled again.
    renderer->Render(0, PositionChannels());
    EXPECT_EQ(TakeSkinning(), (Trace { "BeginSkinning 1", "SkinMesh bones 2 blendshapes 0 into vbo1", "vbo1 Map 0", "EndSkinning", "vbo1 Unmap 0", "InsertCPUFence", "vbo1 DrawVBO 0 12" }));
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, -90.0f); }, "drawn after being seen again");
    renderer->Render(0, PositionChannels());
    EXPECT_EQ(TakeSkinning(), (Trace { "vbo1 DrawVBO 0 12" })) << "once skinned it only draws";
}

TEST_F(SkinnedMeshUpdate, BuffersSwitchKindBetweenGPUAndCPUSkinning)
{
    // The device's ability and the player setting are both on before the renderer is made, as its
    // GPU skinning info is expected to exist once it has woken.
    device.skinsOnGPU = true;
    AllowGPUSkinning(true);
    Mesh* mesh = MakeBarMesh();
    // The shape's weight starts at zero, so having a shape does not by itself keep the mesh off
    // the GPU; a weight above the threshold does.
    AddStretchShape(*mesh);
    std::vector<Transform*> bones = MakeBarBones();
    bones[1]->SetLocalRotation(SkinnedTestRotationZ(90.0f));
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, bones);
    ASSERT_NE(renderer->GetGPUSkinningInfo(), nullptr) << "made on waking";
    Frame({ renderer });
    TakeSkinning();

    // Again a chain of steps, each starting from the buffer the one before left. A stream-output
    // buffer and a dynamic, mapped one are not interchangeable, so each change of kind deletes the
    // old buffer, makes a new one and fills it. After a return to the GPU the skin source is
    // uploaded again too.
    const struct
    {
        const char* step;
        std::function<void()> act;
        Trace calls;
    } steps[] = {
        { "skinned without blend shapes: on the GPU", [] {},
            { "CreateVBO vbo1", "vbo1 UseAsStreamOutput", "vbo1 UpdateVertexData 8", "vbo1 UpdateIndexData 12", "UpdateSkinSourceData vbo1 bones 4 dirty 1",
                "BeginSkinning 1", "UpdateSkinBonePoses 2", "SkinOnGPU vbo1 last 1", "EndSkinning", "InsertCPUFence" } },
        { "again: the source stays uploaded", [] {}, { "BeginSkinning 1", "UpdateSkinBonePoses 2", "SkinOnGPU vbo1 last 1", "EndSkinning", "InsertCPUFence" } },
        { "a blend-shape weight: on the CPU, in a buffer of that kind", [&] { renderer->SetBlendShapeWeight(0, 50.0f); },
            { "DeleteVBO vbo1", "CreateVBO vbo2", "vbo2 SetVertexStreamMode 0 2", "vbo2 SetIndicesDynamic 0", "vbo2 SetMappedFromRenderThread 1", "vbo2 UpdateVertexData 8", "vbo2 UpdateIndexData 12",
                "BeginSkinning 1", "SkinMesh bones 2 blendshapes 1 into vbo2", "vbo2 Map 0", "EndSkinning", "vbo2 Unmap 0", "InsertCPUFence" } },
        { "a weight at the threshold counts as none: back on the GPU", [&] { renderer->SetBlendShapeWeight(0, 0.0001f); },
            { "DeleteVBO vbo2", "CreateVBO vbo3", "vbo3 UseAsStreamOutput", "vbo3 UpdateVertexData 8", "vbo3 UpdateIndexData 12", "UpdateSkinSourceData vbo3 bones 4 dirty 1",
                "BeginSkinning 1", "UpdateSkinBonePoses 2", "SkinOnGPU vbo3 last 1", "EndSkinning", "InsertCPUFence" } },
        { "the player setting turned off", [&] { AllowGPUSkinning(false); },
            { "DeleteVBO vbo3", "CreateVBO vbo4", "vbo4 SetVertexStreamMode 0 2", "vbo4 SetIndicesDynamic 0", "vbo4 SetMappedFromRenderThread 1", "vbo4 UpdateVertexData 8", "vbo4 UpdateIndexData 12",
                "BeginSkinning 1", "SkinMesh bones 2 blendshapes 0 into vbo4", "vbo4 Map 0", "EndSkinning", "vbo4 Unmap 0", "InsertCPUFence" } },
    };
    for (const auto& step : steps)
    {
        step.act();
        Update();
        EXPECT_EQ(TakeSkinning(), step.calls) << step.step;
    }

    // The matrices the GPU got: root space × bone × bind pose.
    AllowGPUSkinning(true);
    // The weight is still 0.0001 from the fourth step, so turning the setting back on is enough
    // for this update to skin on the GPU and record its matrices.
    Update();
    // An ASSERT, because the next lines index the vector.
    ASSERT_EQ(device.gpuPoses.size(), 2u);
    // A quarter turn takes (0.2, 0.8) to (-0.8, 0.2). Bone 0 is unmoved, so its world matrix and
    // bind pose cancel out and the point below comes back unchanged.
    ExpectSkinnedNear(device.gpuPoses[1].MultiplyPoint3(Vector3f(0.2f, 0.8f, 0.0f)), Vector3f(-0.8f, 0.2f, 0.0f), "bone 1 turned");
    ExpectSkinnedNear(device.gpuPoses[0].MultiplyPoint3(Vector3f(0.2f, -0.8f, 0.0f)), Vector3f(0.2f, -0.8f, 0.0f), "bone 0 at rest");
}

TEST_F(SkinnedMeshUpdate, ShapesWithoutBonesAreBlendedOnTheCPUWhateverTheGPUCouldDo)
{
    device.skinsOnGPU = true;
    AllowGPUSkinning(true);
    // The mesh is made without skin data and the renderer below gets an empty bone list, so the
    // blend shape is the only thing that can move a vertex.
    Mesh* mesh = MakeBarMesh(false);
    AddStretchShape(*mesh);
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, {});
    Frame({ renderer });
    TakeSkinning();

    renderer->SetBlendShapeWeight(0, 50.0f);
    Update();
    const Trace calls = TakeSkinning();
    // Searches for the one line instead of comparing the whole trace, because this first update
    // also makes and fills the buffer.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SkinMesh bones 0 blendshapes 1 into vbo1"), calls.end()) << testing::PrintToString(calls);
    // At weight 50 the vertices from 6 up rise by 0.5, half of the full stretch of 1.
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return SkinnedBar::Corner(v) + (v >= 6 ? Vector3f(0.0f, 0.5f, 0.0f) : Vector3f::zero); }, "half the stretch");

    // With no bones and no active shape the pass still runs on the CPU. It has to write the
    // unblended vertices over the stretched ones left in vbo1.
    renderer->SetBlendShapeWeight(0, 0.0f);
    Update();
    EXPECT_EQ(TakeSkinning(), (Trace { "BeginSkinning 1", "SkinMesh bones 0 blendshapes 0 into vbo1", "vbo1 Map 0", "EndSkinning", "vbo1 Unmap 0", "InsertCPUFence" }));
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return SkinnedBar::Corner(v); }, "the mesh as it is");
}

TEST_F(SkinnedMeshUpdate, AnAnimatorAboveSuppliesTheBoneMatricesInJobsUntilBonesAreListed)
{
    SkeletonAnimation animation;
    SetAnimationInterface(&animation);
    Mesh* mesh = MakeBarMesh();
    // The mesh lists its bones in a different order from the skeleton: Hip is mesh bone 0 but
    // skeleton bone 2. Using mesh indices directly on the skeleton would give a wrong pose.
    const uint32_t names[2] = { BoneNameHash("Hip"), BoneNameHash("Arm") };
    mesh->SetBoneNameHashes(names, 2);
    animation.hashes = { BoneNameHash("Root"), BoneNameHash("Arm"), BoneNameHash("Hip") };
    animation.world.resize(3);
    animation.world[0].SetIdentity();
    // The Arm is turned by 90 degrees about the origin and the Hip below stays at its bind
    // position, which is the pose BarWithUpperTurned(v, 90) describes.
    animation.world[1].SetTR(Vector3f::zero, SkinnedTestRotationZ(90.0f));
    animation.world[2].SetTranslate(SkinnedBar::BindPosition(0));

    // The animator sits on the renderer's parent.
    Korva::GameObject* rig = MakeGameObject("Rig");
    Transform* rigTransform = Make<Transform>(kTransformClassID);
    rigTransform->Reset();
    rig->AddComponentInternal(rigTransform);
    animation.animator = AddNew(*rig, kAnimatorClassID);
    rig->Activate();
    // The last argument leaves the renderer inactive. It is activated only after it is parented,
    // so the animator is already above it when it wakes.
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, {}, "Skin", Vector3f::zero, false);
    renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetParent(rigTransform);
    renderer->GetGameObjectPtr()->Activate();
    Frame({ renderer });

    // Counting starts after Frame, whose own use of the animator would otherwise be included.
    animation.mainThreadCalls = 0;
    SkeletonAnimation::s_JobRuns = 0;
    Update();
    EXPECT_EQ(SkeletonAnimation::s_JobRuns.load(), 1) << "the matrices come from the skin-matrix job";
    EXPECT_EQ(animation.mainThreadCalls, 0);
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, 90.0f); }, "posed by the animator");

    // Without the module's job the update works them out on the main thread.
    animation.withJob = false;
    // Turned the other way from before, so vertices left over from the job's run could not pass.
    animation.world[1].SetTR(Vector3f::zero, SkinnedTestRotationZ(-90.0f));
    Update();
    EXPECT_EQ(SkeletonAnimation::s_JobRuns.load(), 1);
    EXPECT_EQ(animation.mainThreadCalls, 1);
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, -90.0f); }, "posed on the main thread");

    // Listed bones take over from the animator.
    std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer::Bones listed(kMemTempAlloc);
    for (Transform* bone : bones)
        listed.push_back(PPtr<Transform>(bone));
    renderer->SetBones(listed);
    animation.mainThreadCalls = 0;
    Update();
    // The job is still switched off, so any use of the animator for matrices would have to show in
    // this counter.
    EXPECT_EQ(animation.mainThreadCalls, 0);
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, 0.0f); }, "posed by the listed bones");

    // Back on the animator, which then goes away: the binding goes with it.
    renderer->SetBones(SkinnedMeshRenderer::Bones(kMemTempAlloc));
    Update();
    EXPECT_EQ(animation.mainThreadCalls, 1);
    DestroyObjectHighLevel(animation.animator);
    // After this, asking the old binding for matrices fails inside SkeletonAnimation as well as in
    // the trace check below.
    animation.animator = nullptr;
    TakeSkinning();
    Update();
    // Other device calls are allowed; what must not appear is a skinning call made without
    // matrices.
    for (const std::string& line : TakeSkinning())
        EXPECT_EQ(line.find("SkinMesh"), std::string::npos) << "without an animator there are no matrices: " << line;
}

TEST_F(SkinnedMeshUpdate, TheClothPassSkinsIntoTheRenderersOwnMemoryRelativeToTheRootPosition)
{
    ClothPhysics physics;
    SetIPhysics(&physics);
    std::vector<Transform*> bones = MakeBarBones();
    // The offset of 3 along x makes the subtraction of the root position visible in the results.
    SkinnedMeshRenderer* renderer = MakeSkinned(MakeBarMesh(), bones, "Skin", Vector3f(3.0f, 0.0f, 0.0f));
    // A turned root: the cloth pass leaves the rotation in the vertices.
    renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalRotation(SkinnedTestRotationZ(90.0f));
    SkinnedCloth* cloth = Make<SkinnedCloth>(kSkinnedClothClassID);
    renderer->SetCloth(cloth);
    Frame({ renderer });
    TakeSkinning();

    Update();
    EXPECT_TRUE(TakeSkinning().empty()) << "while the world plays the regular pass leaves cloth renderers alone";

    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    // The cloth pass also reports the renderers it skinned, and UploadSkinnedClothes later takes
    // that list.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    // The buffer is made and filled as usual but not mapped: the vertices go to memory first,
    // where the cloth can still change them.
    EXPECT_EQ(TakeSkinning(), (Trace { "CreateVBO vbo1", "vbo1 SetVertexStreamMode 0 2", "vbo1 SetIndicesDynamic 0", "vbo1 SetMappedFromRenderThread 0", "vbo1 UpdateVertexData 8", "vbo1 UpdateIndexData 12",
                                  "BeginSkinning 1", "SkinMesh bones 2 blendshapes 0 into memory", "EndSkinning", "InsertCPUFence" }));
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(skinned[0], renderer);
    const dynamic_array<uint8_t>& vertices = renderer->GetSkinnedVertices();
    const int stride = (int)renderer->GetMesh()->GetVertexData().GetStream(0).stride;
    ASSERT_EQ(vertices.size(), (size_t)stride * SkinnedBar::kVertexCount);
    for (int v = 0; v < SkinnedBar::kVertexCount; ++v)
    {
        Vector3f position;
        // Copied out of the byte array instead of being read through a cast pointer. The position
        // is taken from the first bytes of each vertex.
        memcpy(&position, vertices.data() + (size_t)v * stride, sizeof(position));
        // The renderer is turned, the bones are not: only the root's position is taken off.
        ExpectSkinnedNear(position, SkinnedBar::Corner(v) - Vector3f(3.0f, 0.0f, 0.0f), "vertex " + std::to_string(v));
    }
    ASSERT_EQ(physics.handOffs.size(), 1u);
    EXPECT_EQ(physics.handOffs[0].cloth, cloth);
    EXPECT_EQ(physics.handOffs[0].vertices, vertices.data());
    // Position and normal are three floats each, so normals start 12 bytes into a vertex and
    // tangents at 24. The three pointers lead into one interleaved block and share the stride.
    EXPECT_EQ(physics.handOffs[0].normals, vertices.data() + 12);
    EXPECT_EQ(physics.handOffs[0].tangents, vertices.data() + 24);
    EXPECT_EQ(physics.handOffs[0].stride, (size_t)stride);

    // The second half of the cloth pass: it copies the renderer's memory into the buffer with one
    // map and unmap and does no skinning.
    SkinnedMeshRenderer::UploadSkinnedClothes(skinned);
    EXPECT_EQ(TakeSkinning(), (Trace { "vbo1 Map 0", "vbo1 Unmap 0" }));
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return SkinnedBar::Corner(v) - Vector3f(3.0f, 0.0f, 0.0f); }, "uploaded after the cloth");

    // In edit mode the cloth renderer is skinned by the regular pass, and the cloth pass leaves
    // its list as it was.
    SetIsWorldPlaying(false);
    Update();
    const Trace regular = TakeSkinning();
    EXPECT_NE(std::find(regular.begin(), regular.end(), "SkinMesh bones 2 blendshapes 0 into vbo1"), regular.end()) << testing::PrintToString(regular);
    // The list still holds the renderer from the earlier cloth pass. Its size must stay 1, which
    // shows that it is neither cleared nor added to.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    EXPECT_TRUE(TakeSkinning().empty());
    EXPECT_EQ(skinned.size(), 1u);
    // The link is undone while both the renderer and the cloth still exist.
    renderer->SetCloth(nullptr);
}

TEST_F(SkinnedMeshUpdate, AStreamThatIsNotFloatsIsRefusedAndAMapThatFailsKeepsThePreviousPose)
{
    Mesh* mesh = MakeBarMesh();
    std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, bones);
    Frame({ renderer });
    Update();
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, 0.0f); }, "at rest");

    // The failure is limited to one update, with the bone turned meanwhile. The buffer must show
    // the old 0 degrees, neither the new 90 nor half-written vertices.
    BufferOf(*renderer)->failMap = true;
    bones[1]->SetLocalRotation(SkinnedTestRotationZ(90.0f));
    Update();
    BufferOf(*renderer)->failMap = false;
    ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, 0.0f); }, "a buffer that could not be mapped keeps its vertices");

    // Half-float normals in the skinned stream would be read as floats. (Floats do not convert
    // to the compact formats: the layout changes, with a message, and the values do not matter.)
    TestLogCapture log;
    // Count, channels and stream layout are passed back as they are, so the channel formats are
    // the only thing that changes.
    mesh->ResizeVertices(mesh->GetVertexCount(), mesh->GetAvailableChannels(), mesh->GetStreamsLayout(), VertexDataInfo::kVertexChannelsCompressed);
    // Confirms the premise: without half-float normals the refusal below would have nothing to
    // refuse.
    ASSERT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelNormal).format, kChannelFormatFloat16);
    TakeSkinning();
    Update();
    EXPECT_EQ(log.Count("The mesh 'Bar' cannot be skinned"), 1) << log.Text();
    for (const std::string& line : TakeSkinning())
        EXPECT_EQ(line.find("SkinMesh"), std::string::npos) << line;
}

// A bones-per-vertex count from the game folder that no skinning loop serves (the renderer has
// none for 3) follows the quality level, so the vertices are skinned, not left at rest.
TEST_F(SkinnedMeshUpdate, AStoredQualityNoLoopServesFollowsTheQualityLevel)
{
    std::vector<Transform*> bones = MakeBarBones();
    bones[1]->SetLocalRotation(SkinnedTestRotationZ(90.0f));
    // The reference renderer: quality 0 follows the quality level, so its count is what the
    // unserved values must resolve to. It is not framed and is not skinned here.
    SkinnedMeshRenderer* levelled = MakeSkinned(MakeBarMesh(), bones, "Levelled");
    levelled->SetQuality(0);
    const int levelCount = levelled->GetBonesPerVertexCount();
    // 3 lies between served counts, 5 is above them and -1 is below zero.
    for (int quality : { 3, 5, -1 })
    {
        const std::string name = "quality " + std::to_string(quality);
        SkinnedMeshRenderer* renderer = MakeSkinned(MakeBarMesh(), bones, name.c_str());
        renderer->SetQuality(quality);
        EXPECT_EQ(renderer->GetBonesPerVertexCount(), levelCount) << name;
        Frame({ renderer });
        Update();
        // With bone 1 at 90 degrees, a renderer that skipped skinning would leave the vertices at
        // 0 degrees and fail here, even if the count above were right.
        ExpectBarInBuffer(BufferOf(*renderer), [](int v) { return BarWithUpperTurned(v, 90.0f); }, name);
    }
}
