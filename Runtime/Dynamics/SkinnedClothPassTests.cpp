// The skinned cloth in the frame: the renderer's cloth pass hands its skinning to the cloth
// through the physics service, the clothing scenes step in jobs, and the renderer uploads the
// simulated vertices, not the skinned pose.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshTestFixture.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestGameManagers.h"

namespace
{
class SkinnedClothPass : public SkinnedMeshFixture
{
protected:
    void SetUp() override
    {
        SkinnedMeshFixture::SetUp();
        m_Time = InstallGameManagerForTest<TimeManager>(ManagerContext::kTimeManager, kTimeManagerClassID);
        m_Time->SetCaptureFramerate(50);
        m_Time->Update();
        m_Physics = InstallPhysicsManagerForTest();
    }
    void TearDown() override
    {
        DestroyCreatedObjects();
        RemoveGameManagerForTest(ManagerContext::kPhysicsManager, m_Physics);
        RemoveGameManagerForTest(ManagerContext::kTimeManager, m_Time);
        SkinnedMeshFixture::TearDown();
    }

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
};
}

TEST_F(SkinnedClothPass, TheRendererUploadsTheSimulatedVerticesAfterTheClothPass)
{
    std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer* renderer = MakeSkinned(MakeBarMesh(), bones);
    SkinnedCloth* cloth = Make<SkinnedCloth>(kSkinnedClothClassID);
    cloth->Reset();
    renderer->GetGameObjectPtr()->AddComponentInternal(cloth);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    ASSERT_EQ(cloth, renderer->GetCloth());
    // Every vertex may fall a long way from its pose, and does.
    std::vector<SkinnedCloth::ClothConstrainCoefficients> free(cloth->GetCoefficients().size(), { 5.0f, 0.0f, 0.0f, 0.0f });
    cloth->SetCoefficients(free.data());
    cloth->SetEnabledFading(true, 0.0f);
    Frame({ renderer });
    for (int frame = 0; frame < 10; ++frame)
    {
        cloth->LateUpdate();
        m_Physics->SkinnedClothUpdate();
    }
    SkinningTestVBO* buffer = BufferOf(*renderer);
    ASSERT_NE(nullptr, buffer);
    const dynamic_array<uint16_t>& map = cloth->GetRenderToSimulationMap();
    ASSERT_EQ((size_t)SkinnedBar::kVertexCount, map.size());
    for (int v = 0; v < SkinnedBar::kVertexCount; ++v)
    {
        // The renderer's memory holds what the cloth wrote back and its buffer what was uploaded.
        Vector3f written;
        memcpy(&written, renderer->GetSkinnedVertices().data() + (size_t)v * buffer->Stride(), sizeof(written));
        EXPECT_EQ(0, memcmp(&written, &cloth->GetSimulationVertices()[map[v]], sizeof(written))) << v;
        const Vector3f uploaded = buffer->Position(v);
        EXPECT_EQ(0, memcmp(&uploaded, &written, sizeof(written))) << v;
        EXPECT_LT(uploaded.y, SkinnedBar::Corner(v).y - 0.05f) << "vertex " << v << " fell from its pose";
    }
}
