// Tests of the strip builder and the line renderer: widths, colours and texture coordinates
// along the strip, the gradient keys, the errors of its setters, its bounds in local and world
// space, and its draw through the dynamic vertex buffer in the camera's space.
#include "Runtime/Filters/Misc/LineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/StripRendererTestFixture.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The parameters are taken by value, so the pointers set here do not reach the caller's copy. The
// tests leave cameraTransform at identity, which means their points are already in camera space.
std::vector<LineVertex> Build(LineParameters parameters, const std::vector<Vector3f>& points, MinMaxAABB* box = nullptr)
{
    std::vector<LineVertex> vertices(points.size() * 2);
    parameters.outVertices = vertices.data();
    parameters.outAABB = box;
    Build3DLine(&parameters, points.data(), (int)points.size());
    return vertices;
}

// As ints, the channels compare as a list and print as numbers when a test fails.
std::vector<int> Bytes(const ColorRGBA32& color)
{
    return { color.r, color.g, color.b, color.a };
}

// The two vertices of a pair lie on opposite sides of their point, so half the distance between
// them is the half width.
float HalfWidth(const LineVertex& first, const LineVertex& second)
{
    return 0.5f * std::sqrt((second.x - first.x) * (second.x - first.x) + (second.y - first.y) * (second.y - first.y));
}
}

TEST(LineBuilder, WidthColourAndTextureCoordinatesRunAlongTheLine)
{
    LineParameters parameters;
    parameters.startWidth = 1.0f;
    parameters.endWidth = 3.0f;
    parameters.m_StartColor = ColorRGBA32(255, 0, 0, 255);
    parameters.m_EndColor = ColorRGBA32(0, 0, 255, 255);
    // Across the view, 10 units in front of the eye (camera space looks down -z).
    const std::vector<Vector3f> points = { { -1, 0, -10 }, { 0, 0, -10 }, { 1, 0, -10 } };
    MinMaxAABB box;
    const std::vector<LineVertex> vertices = Build(parameters, points, &box);

    // The width runs from 1 to 3, so it is 2 at the middle point, and the three half widths are
    // 0.5, 1 and 1.5.
    EXPECT_NEAR(HalfWidth(vertices[0], vertices[1]), 0.5f, 1e-5f);
    EXPECT_NEAR(HalfWidth(vertices[2], vertices[3]), 1.0f, 1e-5f);
    EXPECT_NEAR(HalfWidth(vertices[4], vertices[5]), 1.5f, 1e-5f);
    // Red falls and blue rises by half, and 127.5 rounds up to 128 in both. This expects
    // needsToSwizzleVertexColors to be off; with the swap the end colour below would read 255, 0,
    // 0.
    EXPECT_EQ(Bytes(vertices[2].color), (std::vector<int> { 128, 0, 128, 255 }));
    EXPECT_EQ(Bytes(vertices[5].color), (std::vector<int> { 0, 0, 255, 255 }));
    for (size_t pair = 0; pair < 3; ++pair)
    {
        EXPECT_EQ(vertices[2 * pair].v, 1.0f) << "pair " << pair;
        EXPECT_EQ(vertices[2 * pair + 1].v, 0.0f) << "pair " << pair;
        // Three points put t at 0, 0.5 and 1.
        EXPECT_FLOAT_EQ(vertices[2 * pair].u, 0.5f * (float)pair) << "pair " << pair;
        EXPECT_EQ(vertices[2 * pair].z, -10.0f);
    }
    // The box holds the points as given, without the width.
    EXPECT_EQ(box.m_Min.x, -1.0f);
    EXPECT_EQ(box.m_Max.x, 1.0f);
    // The line runs along x, so its width is laid out along y. The strip reaches y = 1.5 at its
    // end while the box stays at 0.
    EXPECT_EQ(box.m_Max.y, 0.0f);
}

TEST(LineBuilder, ALineAlongTheViewHasNoWidth)
{
    LineParameters parameters;
    // Both points are on the eye's axis, so the cross product is zero. The default widths are 1,
    // which shows that the collapse comes from the direction and not from a zero width.
    const std::vector<LineVertex> vertices = Build(parameters, { { 0, 0, -5 }, { 0, 0, -10 } });
    for (const LineVertex& vertex : vertices)
    {
        EXPECT_EQ(vertex.x, 0.0f);
        EXPECT_EQ(vertex.y, 0.0f);
    }
}

TEST(LineBuilder, GradientKeysSitAQuarterApart)
{
    // Red rises to key 2, falls to key 3 and rises again, which tests the rounding in both
    // directions.
    const ColorRGBA32 keys[5] = { { 0, 0, 0, 0 }, { 100, 0, 0, 0 }, { 200, 0, 0, 0 }, { 100, 0, 0, 0 }, { 255, 255, 255, 0 } };
    LineParameters parameters;
    parameters.gradient = keys;
    std::vector<Vector3f> points;
    // Nine points make t advance by 1/8, so point 2 is at 0.25, point 4 at 0.5 and point 8 at 1.
    // Each point has two vertices of the same colour, hence the indices of 2 * i below.
    for (int i = 0; i < 9; ++i)
        points.push_back(Vector3f((float)i, 0, -10));
    const std::vector<LineVertex> vertices = Build(parameters, points);
    // t = 0.25 and 0.5 land within a step below keys 1 and 2; the way down from key 2 to key 3
    // rounds towards the lower value.
    EXPECT_EQ(vertices[2 * 2].color.r, 99);
    // t = 0.5 gives position 131071, which is key 1 at fraction 255: 100 + (100 * 255 >> 8) = 199.
    EXPECT_EQ(vertices[4 * 2].color.r, 199);
    // t = 0.625 gives position 163839, which is key 2 at fraction 127, just under halfway from 200
    // to 100.
    EXPECT_EQ(vertices[5 * 2].color.r, 150);
    // t = 1 is key 3 at fraction 255: the last key is reached only to within 1/256.
    EXPECT_EQ(Bytes(vertices[8 * 2].color), (std::vector<int> { 254, 254, 254, 0 }));
}

namespace
{
// A dynamic vertex buffer that hands out memory and keeps the last chunk.
class ChunkRecordingVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices) override
    {
        // A refusal is not recorded, so an empty list afterwards proves that the caller neither
        // released nor drew a chunk.
        if (refuse)
            return false;
        requests.push_back(Format("GetChunk %#x %u %u %d", channelMask, maxVertices, maxIndices, (int)renderMode));
        // The memory belongs to this object and is not cleared by ReleaseChunk, so a test can read
        // the written vertices after the draw. The next GetChunk overwrites them.
        vertices.assign(maxVertices, LineVertex {});
        *outVertices = vertices.data();
        // No index memory is handed out, so this buffer only suits draws that ask for no indices.
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) override { requests.push_back(Format("ReleaseChunk %u %u", actualVertices, actualIndices)); }
    void DrawChunk(const ChannelAssigns&) override { requests.push_back("DrawChunk"); }

    std::vector<LineVertex> vertices;
    std::vector<std::string> requests;
    bool refuse = false;
};

class ChunkRecordingDevice : public RecordingGfxDevice
{
public:
    // Strips that the renderer streams end up in chunks, where the tests can inspect them.
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    ChunkRecordingVBO chunks;
};

class LineRendererTest : public StripRendererTest<ChunkRecordingDevice>
{
protected:

    LineRenderer* MakeLine(const Vector3f& position = Vector3f::zero)
    {
        Korva::GameObject* gameObject = MakeGameObject("line");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        LineRenderer* line = Make<LineRenderer>(kLineRendererClassID);
        // Reset replaces the constructor's state: the line now has two points, is visible and is
        // in world space. Tests of local lines have to switch that off.
        line->Reset();
        gameObject->AddComponentInternal(line);
        gameObject->Activate();
        return line;
    }
};
}

TEST_F(LineRendererTest, SettersRefuseBadCountsAndIndices)
{
    LineRenderer* line = MakeLine();
    ASSERT_EQ(line->GetPositions().size(), 2u);
    TestLogCapture log;
    // A negative count is not ignored: it is taken as 0, so the two default points are lost and
    // the line is hidden.
    line->SetVertexCount(-3);
    EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_EQ(line->GetPositions().size(), 0u);
    EXPECT_FALSE(line->GetVisible());

    line->SetVertexCount(3);
    // Growing from 0 to 3 brings the line back without any call to show it.
    EXPECT_TRUE(line->GetVisible());
    EXPECT_EQ(line->GetPositions()[2].z, 0.0f);
    // With three points, 3 is the first index past the end and -1 the first before the start. Each
    // call logs its own error.
    line->SetPosition(3, Vector3f(9, 9, 9));
    line->SetPosition(-1, Vector3f(9, 9, 9));
    EXPECT_EQ(log.Count("LineRenderer.SetPosition index out of bounds!"), 2);
    line->SetPosition(2, Vector3f(1, 2, 3));
    EXPECT_EQ(line->GetPositions()[2].y, 2.0f);
    // A single point is kept in the list but cannot form a strip, so the line is hidden again.
    line->SetVertexCount(1);
    EXPECT_FALSE(line->GetVisible());
}

TEST_F(LineRendererTest, LocalLinesFollowTheirTransformAndWorldLinesDoNot)
{
    // The transform is away from the origin so that the local and the world box differ.
    LineRenderer* line = MakeLine(Vector3f(10, 0, 0));
    line->SetVertexCount(2);
    line->SetPosition(0, Vector3f(0, 0, 0));
    line->SetPosition(1, Vector3f(0, 4, 0));

    line->SetUseWorldSpace(true);
    AABB world;
    line->GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 0.0f);
    EXPECT_FLOAT_EQ(world.m_Center.y, 2.0f);
    AABB local;
    line->GetLocalAABB(local);
    // The points stay at world x = 0, which is 10 units to the left as seen from the transform.
    EXPECT_FLOAT_EQ(local.m_Center.x, -10.0f);

    line->SetUseWorldSpace(false);
    line->GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 10.0f);
    // The extent is half the size: the points span 4 units in y.
    EXPECT_FLOAT_EQ(world.m_Extent.y, 2.0f);
    // Only the transform moves and no setter of the line is called, so the new centre shows that a
    // moved transform also refreshes the world box.
    line->GetTransform()->SetPosition(Vector3f(20, 0, 0));
    line->GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 20.0f);

    // Drawn, the local line lands where its transform puts it.
    Camera* camera = MakeCurrentCamera();
    line->Render(0, channels);
    // Point 1 is (0, 4, 0) in local space, which the transform at x = 20 puts at (20, 4, 0) in the
    // world.
    const Vector3f eye = camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(20, 4, 0));
    // Vertices 2 and 3 are the pair of point 1. Their offsets are opposite and cancel in the
    // average, so the width does not affect the check.
    EXPECT_NEAR(0.5f * (device.chunks.vertices[2].x + device.chunks.vertices[3].x), eye.x, 1e-4f);
    EXPECT_NEAR(0.5f * (device.chunks.vertices[2].y + device.chunks.vertices[3].y), eye.y, 1e-4f);
}

TEST_F(LineRendererTest, DrawsOneStripInTheCamerasSpace)
{
    LineRenderer* line = MakeLine();
    line->SetVertexCount(3);
    line->SetPosition(0, Vector3f(-1, 0, 5));
    line->SetPosition(1, Vector3f(0, 0, 5));
    line->SetPosition(2, Vector3f(1, 0, 5));

    // No camera rendering: nothing is drawn.
    line->Render(0, channels);
    // The line has three points and could be drawn, so the missing camera alone stops it, before a
    // chunk is requested.
    EXPECT_TRUE(device.chunks.requests.empty());

    Camera* camera = MakeCurrentCamera();
    device.trace.clear();
    line->Render(0, channels);
    // The mask is kLineChannelMask, and three points need 6 vertices and no indices. The chunk has
    // to be released before it is drawn.
    EXPECT_EQ(device.chunks.requests, (std::vector<std::string> { "GetChunk 0xd 6 0 1", "ReleaseChunk 6 0", "DrawChunk" }));
    // The vertices are already in camera space, so the world matrix set for the draw is the
    // camera-to-world one, which takes them back to the world.
    EXPECT_EQ(Matrix4x4f(device.GetWorldMatrix()).Get(2, 2), camera->GetCameraToWorldMatrix().Get(2, 2));
    // Vertex 2 belongs to the middle point. Its world z of 5 becomes -5, as camera space looks
    // down -z.
    EXPECT_EQ(device.chunks.vertices[2].z, -5.0f);

    // A refused chunk skips the draw.
    device.chunks.requests.clear();
    device.chunks.refuse = true;
    // Render has to return normally here, leaving the list as empty as it was before the call.
    line->Render(0, channels);
    EXPECT_TRUE(device.chunks.requests.empty());
}
