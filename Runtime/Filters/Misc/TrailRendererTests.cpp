// Tests of the trail renderer: points recorded only beyond the minimum distance, ageing out
// after the trail's time, and the ribbon drawn from the object's current position to the oldest
// point with the end width and the last colour key there.
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/StripRendererTestFixture.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
class TrailChunkVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned int, unsigned int maxVertices, unsigned int, RenderMode, void** outVertices, void** outIndices) override
    {
        vertices.assign(maxVertices, LineVertex {});
        *outVertices = vertices.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(unsigned int, unsigned int) override {}
    void DrawChunk(const ChannelAssigns&) override { ++draws; }

    std::vector<LineVertex> vertices;
    int draws = 0;
};

class TrailDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    TrailChunkVBO chunks;
};

class TrailRendererTest : public StripRendererTest<TrailDevice>
{
protected:
    void SetUp() override
    {
        StripRendererTest::SetUp();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        // Every frame advances game time by exactly 0.1 s.
        GetTimeManager().SetCaptureFramerate(10);
    }
    void TearDown() override
    {
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        StripRendererTest::TearDown();
    }

    TrailRenderer* MakeTrail()
    {
        Korva::GameObject* gameObject = MakeGameObject("trail");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        TrailRenderer* trail = Make<TrailRenderer>(kTrailRendererClassID);
        trail->Reset();
        gameObject->AddComponentInternal(trail);
        gameObject->Activate();
        return trail;
    }

    // Moves the object, then runs one frame's renderer update.
    void Frame(TrailRenderer& trail, const Vector3f& position)
    {
        GetTimeManager().Update();
        trail.GetTransform()->SetPosition(position);
        Drain();
    }

    void StillFrame()
    {
        GetTimeManager().Update();
        Drain();
    }
};

float PairWidth(const std::vector<LineVertex>& vertices, size_t pair)
{
    const LineVertex& a = vertices[2 * pair];
    const LineVertex& b = vertices[2 * pair + 1];
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
}

TEST_F(TrailRendererTest, RecordsPointsBeyondTheMinimumDistance)
{
    TrailRenderer* trail = MakeTrail();
    Frame(*trail, Vector3f(0, 0, 0));
    ASSERT_EQ(trail->GetPoints().size(), 1u);
    Frame(*trail, Vector3f(0.1f, 0, 0));
    EXPECT_EQ(trail->GetPoints().size(), 1u) << "a move of exactly the minimum distance";
    Frame(*trail, Vector3f(0.11f, 0, 0));
    EXPECT_EQ(trail->GetPoints().size(), 2u) << "a move past it";
    // Not moving adds nothing.
    Drain();
    EXPECT_EQ(trail->GetPoints().size(), 2u);
}

TEST_F(TrailRendererTest, PointsAgeOutAfterTheTrailsTime)
{
    TrailRenderer* trail = MakeTrail();
    trail->SetTime(0.25f);
    Frame(*trail, Vector3f(0, 0, 0));
    Frame(*trail, Vector3f(1, 0, 0));
    ASSERT_EQ(trail->GetPoints().size(), 2u);
    // The object stands still: the points go once they are older than 0.25 s.
    for (int frame = 0; frame < 2; ++frame)
        StillFrame();
    EXPECT_EQ(trail->GetPoints().size(), 1u);
    StillFrame();
    EXPECT_EQ(trail->GetPoints().size(), 0u);
}

TEST_F(TrailRendererTest, RibbonRunsFromTheObjectToTheOldestPoint)
{
    TrailRenderer* trail = MakeTrail();
    trail->SetWidths(1.0f, 3.0f);
    MakeCurrentCamera();
    Frame(*trail, Vector3f(0, 0, 10));
    trail->Render(0, channels);
    EXPECT_EQ(device.chunks.draws, 0) << "one point draws nothing";

    Frame(*trail, Vector3f(2, 0, 10));
    ASSERT_EQ(trail->GetPoints().size(), 2u);
    // Moved again without an update: the ribbon still starts at the object.
    trail->GetTransform()->SetPosition(Vector3f(2.05f, 0, 10));
    trail->Render(0, channels);
    ASSERT_EQ(device.chunks.draws, 1);
    ASSERT_EQ(device.chunks.vertices.size(), 4u);
    EXPECT_NEAR(0.5f * (device.chunks.vertices[0].x + device.chunks.vertices[1].x), 2.05f, 1e-4f);
    EXPECT_NEAR(PairWidth(device.chunks.vertices, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(PairWidth(device.chunks.vertices, 1), 3.0f, 1e-4f);
    EXPECT_EQ(device.chunks.vertices[0].color.a, 255);
    EXPECT_EQ(device.chunks.vertices[3].color.a, 0);

    // The bounds are the ribbon's, extended by half the larger width.
    const MinMaxAABB& bounds = trail->GetTrailBounds();
    EXPECT_FLOAT_EQ(bounds.m_Min.x, -1.5f);
    EXPECT_FLOAT_EQ(bounds.m_Max.x, 2.05f + 1.5f);
}
