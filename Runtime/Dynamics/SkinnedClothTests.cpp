// Skinned cloth: the coefficients and their fading, the root bone's motion as an acceleration,
// rebuilding for a new mesh, fading out, vertices held at the skinned pose, the read-back into
// the renderer's buffer, and clothing scenes stepped in jobs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Dynamics/ClothTestFixture.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Exercises the cloth without the renderer's own cloth pass: the fixture builds a grid mesh with a
// renderer and a cloth, fakes the skinning output, hands it over and steps the kit scene directly.
// Frame fixes the delta that LateUpdate reads until the next Frame, so repeated LateUpdate calls
// each advance by the same time. The later tests cover parallel stepping, the link to the renderer
// and the lifetime of clothing scenes.
typedef SkinnedCloth::ClothConstrainCoefficients Coefficients;

class SkinnedClothTest : public ClothFixture
{
protected:
    // The renderer and its mesh come first because the cloth takes its vertices from them when it
    // is created. The grid has n * n vertices, so 3 gives 9.
    SkinnedCloth* MakeSkinned(int n, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Transform* transform = MakeTransform("cape", position);
        SkinnedMeshRenderer* renderer = AddReset<SkinnedMeshRenderer>(*transform, kSkinnedMeshRendererClassID);
        renderer->SetMesh(MakeGrid(n, 1.0f));
        return AddReset<SkinnedCloth>(*transform, kSkinnedClothClassID);
    }

    static SkinnedMeshRenderer& RendererOf(SkinnedCloth& cloth) { return *cloth.GetGameObjectPtr()->GetComponentT<SkinnedMeshRenderer>(); }

    // A frame of the time manager of the given length.
    void Frame(int framerate)
    {
        m_Time->SetCaptureFramerate(framerate);
        m_Time->Update();
    }

    // The renderer's skinning output as the cloth pass hands it over: position and normal.
    struct SkinnedVertex
    {
        Vector3f position;
        Vector3f normal;
    };
    // Stands in for skinning by shifting the mesh's own vertices; each normal is simply up.
    static std::vector<SkinnedVertex> Skin(Mesh& mesh, const Vector3f& offset)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        std::vector<SkinnedVertex> skinned;
        for (const Vector3f& p : positions)
            skinned.push_back({ p + offset, Vector3f(0, 1, 0) });
        return skinned;
    }
    // The cloth keeps pointers into this vector, so it must not be resized or destroyed before the
    // read-back.
    static void HandOver(SkinnedCloth& cloth, std::vector<SkinnedVertex>& skinned)
    {
        cloth.SetUpSkinnedBuffers(&skinned[0].position, &skinned[0].normal, nullptr, sizeof(SkinnedVertex));
    }
    static void StepScene(SkinnedCloth& cloth, float dt = 0.02f)
    {
        NxScene& scene = cloth.GetKitCloth()->getScene();
        scene.simulate(dt);
        // Waits for the step to finish; reading back earlier would copy unfinished positions.
        scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
        cloth.ReadBackSkinnedBuffers();
    }
};
}

TEST_F(SkinnedClothTest, AFadeWeightOfOneHandsTheCoefficientsOverAndAHalfHalvesEveryMaximumDistance)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // Four different values, so that swapped fields would show up in the comparisons.
    std::vector<Coefficients> stored(9, Coefficients { 0.4f, 0.1f, 0.3f, 0.2f });
    cloth->SetCoefficients(stored.data());
    Frame(50);
    // A fade time of 0 takes the weight to 1 in the next LateUpdate, where the stored records go
    // to the kit unscaled and can be compared byte for byte.
    cloth->SetEnabledFading(true, 0.0f);
    cloth->LateUpdate();
    ASSERT_EQ(1.0f, cloth->GetFadeWeight());
    const NxKitArray<NxClothConstrainCoefficients>& kit = cloth->GetKitCloth()->getConstrainCoefficients();
    ASSERT_EQ(9u, kit.size());
    EXPECT_EQ(0, std::memcmp(kit.data(), stored.data(), 9 * sizeof(Coefficients)));

    // 0.02 s of a 0.04 s fade out: half way.
    cloth->SetEnabledFading(false, 0.04f);
    // No new Frame is needed, as the delta is still 0.02 s. The weight drops from 1 to 0.5, and
    // 0.4 becomes 0.2 while the other three fields stay as stored.
    cloth->LateUpdate();
    ASSERT_FLOAT_EQ(0.5f, cloth->GetFadeWeight());
    for (const NxClothConstrainCoefficients& c : cloth->GetKitCloth()->getConstrainCoefficients())
    {
        EXPECT_FLOAT_EQ(0.2f, c.maxDistance);
        EXPECT_FLOAT_EQ(0.1f, c.maxDistanceBias);
        EXPECT_FLOAT_EQ(0.3f, c.collisionSphereRadius);
        EXPECT_FLOAT_EQ(0.2f, c.collisionSphereDistance);
    }
    EXPECT_TRUE(cloth->GetEnabled());
}

TEST_F(SkinnedClothTest, ALongerCoefficientArrayIsCutAndAShorterOnePadded)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    for (size_t stored : { (size_t)20, (size_t)2 })
    {
        SCOPED_TRACE(stored);
        // Edits the list itself, since SetCoefficients cannot change its length. Create then fits
        // it to the 9 vertices.
        cloth->GetCoefficients().clear();
        cloth->GetCoefficients().resize_initialized(stored, Coefficients { 1.0f, 1.0f, 1.0f, 1.0f });
        cloth->Create();
        ASSERT_EQ(9u, cloth->GetCoefficients().size());
        // Record 1 was stored in both rounds, while record 8 was stored only in the round of 20
        // and is a default in the round of 2.
        EXPECT_EQ(1.0f, cloth->GetCoefficients()[1].maxDistance);
        const Coefficients& last = cloth->GetCoefficients()[8];
        const Coefficients expected = stored > 9 ? Coefficients { 1.0f, 1.0f, 1.0f, 1.0f } : Coefficients { 0.05f, 0.0f, 0.5f, 0.0f };
        EXPECT_EQ(0, std::memcmp(&last, &expected, sizeof(Coefficients)));
    }
}

TEST_F(SkinnedClothTest, AStillRootBoneAddsOnlyTheExternalAndRandomPartsAndAMovingOneTrailsTheCloth)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    cloth->SetExternalAcceleration(Vector3f(1, 2, 3));
    // Without a frame time the root's motion measures nothing.
    m_Time->SetTimeScale(0.0f);
    Frame(50);
    // LateUpdate records this position even with a delta of 0, so the jump of 5 does not turn up
    // as motion once time runs again.
    TransformOf(*cloth).SetPosition(Vector3f(5, 0, 0));
    cloth->LateUpdate();
    ExpectNear(cloth->GetKitCloth()->getExternalAcceleration(), Vector3f(1, 2, 3));
    m_Time->SetTimeScale(1.0f);
    Frame(50);
    cloth->LateUpdate();
    cloth->LateUpdate();
    ExpectNear(cloth->GetKitCloth()->getExternalAcceleration(), Vector3f(1, 2, 3));
    // The root moves on +X: the cloth is pushed towards -X.
    TransformOf(*cloth).SetPosition(Vector3f(5.1f, 0, 0));
    // From rest, 0.1 in 0.02 s adds about -262.5 on X, which far outweighs the external +1.
    cloth->LateUpdate();
    EXPECT_LT(cloth->GetKitCloth()->getExternalAcceleration().x, 0.0f);
}

TEST_F(SkinnedClothTest, ANewRendererMeshRebuildsTheClothAtTheNextFrame)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    EXPECT_EQ(9u, cloth->GetNumVertices());
    Mesh* bigger = MakeGrid(4, 1.0f);
    RendererOf(*cloth).SetMesh(bigger);
    // Setting the mesh alone leaves the cloth as it was; the change is noticed at the hand-over.
    EXPECT_EQ(9u, cloth->GetNumVertices());
    // Skinned from the new mesh, because the rebuild happens inside the hand-over and the copy
    // that follows already reads 16 vertices.
    std::vector<SkinnedVertex> skinned = Skin(*bigger, Vector3f(0, 0, 0));
    HandOver(*cloth, skinned);
    EXPECT_EQ(16u, cloth->GetNumVertices());
    // The rebuild drops the link in Cleanup and has to set it again.
    EXPECT_EQ(cloth, RendererOf(*cloth).GetCloth());
}

TEST_F(SkinnedClothTest, FadingOutAtOnceDisablesAtTheNextLateUpdateAndUnlinksTheRenderer)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    EXPECT_EQ(cloth, RendererOf(*cloth).GetCloth());
    // The cloth has had no LateUpdate yet, so its weight is still 0 and already equals the new
    // target. The fade step is skipped and the final check in LateUpdate disables it.
    cloth->SetEnabledFading(false, 0.0f);
    EXPECT_TRUE(cloth->GetEnabled());
    cloth->LateUpdate();
    EXPECT_FALSE(cloth->GetEnabled());
    EXPECT_EQ(nullptr, RendererOf(*cloth).GetCloth());
}

TEST_F(SkinnedClothTest, VerticesOfMaximumDistanceZeroFollowTheSkinnedPoseExactlyAndTheBufferGetsTheSimulatedOnes)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    // The middle row may move 0.3; the rest is held.
    std::vector<Coefficients> coefficients(9, Coefficients { 0.0f, 0.0f, 0.0f, 0.0f });
    // Indices 3 to 5 are the middle row of the 3 by 3 grid.
    for (int i = 3; i < 6; ++i)
        coefficients[i].maxDistance = 0.3f;
    cloth->SetCoefficients(coefficients.data());
    // Full weight is needed here, as a partial fade would shrink the 0.3 limit the loop checks
    // against.
    cloth->SetEnabledFading(true, 0.0f);
    cloth->LateUpdate();
    Mesh& mesh = *RendererOf(*cloth).GetMesh();
    for (int frame = 0; frame < 30; ++frame)
    {
        const Vector3f offset(0.01f * frame, 0, 0);
        std::vector<SkinnedVertex> skinned = Skin(mesh, offset);
        // A copy of the pose, because the read-back overwrites skinned with the simulated
        // positions.
        const std::vector<SkinnedVertex> pose = skinned;
        HandOver(*cloth, skinned);
        StepScene(*cloth);
        for (int i = 0; i < 9; ++i)
        {
            const float away = Magnitude(skinned[i].position - pose[i].position);
            // The free row gets a small tolerance on its limit, while the held vertices must match
            // the pose exactly.
            if (i >= 3 && i < 6)
                EXPECT_LE(away, 0.3f + 1e-4f) << i;
            else
                EXPECT_EQ(0.0f, away) << i;
        }
        // Without this a cloth that never moved would pass the limit check too.
        if (frame == 29)
        {
            EXPECT_GT(Magnitude(skinned[4].position - pose[4].position), 0.1f) << "the free row falls away from its pose";
        }
    }
}

TEST_F(SkinnedClothTest, ClothingScenesSteppedInParallelJobsMatchThemSteppedOneByOne)
{
    ASSERT_GE(PhysicsManager::GetClothingScenePoolSize(), 2u);
    JobScheduler workers(2, 4, -1);
    JobScheduler* scheduler = &workers;
    // Two pairs of equal cloths, each cloth in a scene of its own.
    SkinnedCloth* cloths[4];
    for (int i = 0; i < 4; ++i)
    {
        cloths[i] = MakeSkinned(6, Vector3f(0, 0, 0));
        ASSERT_NE(nullptr, cloths[i]->GetKitCloth());
        cloths[i]->SetEnabledFading(true, 0.0f);
        // Cloths 0 and 2 get no X acceleration and cloths 1 and 3 get 0.5, which makes the equal
        // pairs (0, 2) and (1, 3).
        cloths[i]->SetExternalAcceleration(Vector3f(0.5f * (i % 2), 0, 1.0f));
    }
    // Separate scenes are what allow two jobs to step cloths at the same time.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            ASSERT_NE(&cloths[i]->GetKitCloth()->getScene(), &cloths[j]->GetKitCloth()->getScene());
    Frame(50);
    m_Physics->SkinnedClothUpdate();
    std::vector<std::vector<SkinnedVertex> > buffers(4);
    for (int frame = 0; frame < 10; ++frame)
    {
        for (int i = 0; i < 4; ++i)
        {
            cloths[i]->LateUpdate();
            // Filled before the hand-over, since assigning to the vector afterwards could move the
            // memory the cloth points to.
            buffers[i] = Skin(*RendererOf(*cloths[i]).GetMesh(), Vector3f(0, 0.01f * frame, 0));
            HandOver(*cloths[i], buffers[i]);
        }
        const int group = scheduler->BeginGroup(2);
        // The first of each pair is stepped in a job and its twin on this thread, from the same
        // input in every frame.
        for (int i = 0; i < 2; ++i)
            scheduler->SubmitJob(group, &PhysicsManager::SimulateClothingScene, &cloths[i]->GetKitCloth()->getScene(), nullptr);
        scheduler->WaitForGroup(group);
        for (int i = 2; i < 4; ++i)
            PhysicsManager::SimulateClothingScene(&cloths[i]->GetKitCloth()->getScene());
    }
    // Compared as bytes, so even a rounding difference between the two ways of stepping fails.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(0, std::memcmp(buffers[i].data(), buffers[i + 2].data(), buffers[i].size() * sizeof(SkinnedVertex))) << i;
}

TEST_F(SkinnedClothTest, DestroyingOrDeactivatingTheClothClearsTheRenderersLink)
{
    SkinnedCloth* cloth = MakeSkinned(3);
    SkinnedMeshRenderer& renderer = RendererOf(*cloth);
    ASSERT_EQ(cloth, renderer.GetCloth());
    cloth->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ(nullptr, renderer.GetCloth());
    // Reactivating restores the link, so the destruction below has something to clear.
    cloth->GetGameObjectPtr()->Activate();
    EXPECT_EQ(cloth, renderer.GetCloth());
    DestroySingleObject(cloth);
    EXPECT_EQ(nullptr, renderer.GetCloth());
}

TEST_F(SkinnedClothTest, AClothingSceneWhoseLastClothWentIsReleasedAtTheNextClothUpdate)
{
    // Scenes are counted against this start value, which keeps the test independent of scenes that
    // already exist.
    const NxU32 before = GetDynamicsSDK()->getNbScenes();
    SkinnedCloth* cloth = MakeSkinned(3);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(before + 1, GetDynamicsSDK()->getNbScenes());
    // The least-loaded scene is the empty one made next, not the one holding the cloth.
    NxScene* held = &cloth->GetKitCloth()->getScene();
    // The call itself creates the second clothing scene, hence the count of two more below.
    EXPECT_NE(held, PhysicsManager::GetClothingScene());
    EXPECT_EQ(before + 2, GetDynamicsSDK()->getNbScenes());
    DestroySingleObject(cloth);
    Frame(50);
    // Both clothing scenes are empty by now, the one the cloth left and the one that never held
    // any, and the update releases both.
    m_Physics->SkinnedClothUpdate();
    EXPECT_EQ(before, GetDynamicsSDK()->getNbScenes());
}
