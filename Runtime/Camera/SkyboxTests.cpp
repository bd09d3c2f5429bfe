// The sky on a recording device: the cube's scale and the infinite far plane it is drawn with,
// six textured faces for a six-pass shader and the whole cube per pass otherwise, a face skipped
// when the dynamic buffer refuses it, and the device's matrices put back afterwards.
#include "Runtime/Camera/Skybox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Hands out chunks, except for the calls it was told to refuse (counted from 0).
class ChunkRecordingVBO : public DynamicVBO
{
public:
    explicit ChunkRecordingVBO(std::vector<std::string>& trace) : m_Trace(trace) {}

    bool GetChunk(unsigned int channelMask, unsigned int vertices, unsigned int indices, RenderMode mode, void** outVertices, void** outIndices) override
    {
        // Advances on refused calls too, so refusals go by call order: with refused = { 2 } the
        // third call fails and the fourth is call 3.
        const int call = m_Calls++;
        m_Trace.push_back(Format("GetChunk %u %u %u %d", channelMask, vertices, indices, (int)mode));
        if (refused.count(call) != 0)
            return false;
        // Five floats a vertex, as in a row of kSkyboxVB, so the 4 corners of a face give 20
        // floats. The storage is reused by the next accepted chunk.
        m_Vertices.assign((size_t)vertices * 5, 0.0f);
        *outVertices = m_Vertices.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(unsigned int vertices, unsigned int indices) override { m_Trace.push_back(Format("ReleaseChunk %u %u", vertices, indices)); }
    void DrawChunk(const ChannelAssigns&) override
    {
        // Stored by value because the next chunk overwrites m_Vertices. A refused chunk adds
        // nothing here, so an index into drawn counts draws, not faces.
        drawn.push_back(m_Vertices);
        m_Trace.push_back("DrawChunk");
    }

    std::set<int> refused;
    std::vector<std::vector<float> > drawn;

private:
    // Refers to the device's own trace, so chunk calls and device calls stand in one list in the
    // order they happened.
    std::vector<std::string>& m_Trace;
    std::vector<float> m_Vertices;
    int m_Calls = 0;
};

// Keeps the world and projection matrices current at each draw.
class SkyRecordingDevice : public StateRecordingDevice
{
public:
    // The trace belongs to the base class and so exists before chunks binds to it.
    SkyRecordingDevice() : chunks(trace) {}
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        StateRecordingDevice::ImmediateBegin(type);
        // Copied at this moment because RenderSkybox puts the device's matrices back before it
        // returns. Draws through the dynamic buffer don't come this way and leave both copies as
        // they were.
        worldAtDraw = Matrix4x4f(GetWorldMatrix());
        projectionAtDraw = Matrix4x4f(GetProjectionMatrix());
    }

    ChunkRecordingVBO chunks;
    Matrix4x4f worldAtDraw;
    Matrix4x4f projectionAtDraw;
};

// A shader of that many passes, pass i setting the colour (i / 10, 0, 0, 1).
std::string SkyShader(int passes)
{
    // The pass index becomes the digit after "0.", so pass 3 sets 0.3. Colours tell passes apart
    // only up to ten passes: index 10 would give 0.10, the same value as pass 1.
    std::string text = "Shader \"Test/Sky" + std::to_string(passes) + "\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Color (0." + std::to_string(i) + ", 0, 0, 1) }";
    return text + " } }";
}

class SkyboxTest : public ShaderAssetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then its device is replaced, so the camera is made
        // with the sky device current.
        ShaderAssetFixture::SetUp();
        SetGfxDevice(&sky);
        // This form of new leaves its allocation root pushed; the pop at the end of SetUp is its
        // counterpart and must stay paired with it.
        camera = KORVA_NEW_AS_ROOT_NO_POP(Camera, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        Object::AllocateAndAssignInstanceID(camera);
        camera->Reset();
        pop_allocation_root();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the camera goes while the sky device is still current, and the
        // fixture's device is back in place before the base class tears down.
        DestroySingleObject(camera);
        SetGfxDevice(&device);
        ShaderAssetFixture::TearDown();
    }

    // The lines of the trace that say what was drawn with which pass.
    std::vector<std::string> Draws()
    {
        std::vector<std::string> lines;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        for (const std::string& line : sky.trace)
            if (line.rfind("SetColor", 0) == 0 || line == "DrawChunk" || line.rfind("ImmediateBegin", 0) == 0 || line == "ImmediateEnd")
                lines.push_back(line);
        return lines;
    }

    int Count(const char* prefix)
    {
        int count = 0;
        // A prefix also matches longer lines, so "GetChunk" counts every request whatever its
        // arguments, refused ones included.
        for (const std::string& line : sky.trace)
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    SkyRecordingDevice sky;
    Camera* camera = nullptr;
};
}

TEST_F(SkyboxTest, TheCubeSitsAtTenTimesTheFarPlaneWithAnInfiniteFarPlane)
{
    Shader* shader = NewShader(SkyShader(1));
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    camera->SetFov(60.0f);
    camera->SetAspect(1.25f);
    Matrix4x4f before;
    // Differs visibly from the sky's projection: element (0, 0) is 2 / 6, about 0.333, against
    // about 1.386 for 60 degrees at aspect 1.25. The last check of the perspective part relies on
    // that difference.
    before.SetOrtho(-3.0f, 3.0f, -3.0f, 3.0f, 1.0f, 7.0f);
    sky.SetProjectionMatrix(before);

    Skybox::RenderSkybox(shader, nullptr, *camera);
    const Matrix4x4f& world = sky.worldAtDraw;
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(world.Get(axis, axis), 10000.0f);
    EXPECT_FLOAT_EQ(world.Get(0, 3), 0.0f) << "around the camera's position";

    Matrix4x4f expected;
    // Field of view and aspect come from SetPerspective; the three depth elements are then
    // overwritten, so the far plane passed here has no effect. A point at distance d gets depth
    // (0.999999 d - 0.006) / d, which approaches 0.999999 but stays below 1, so the cube isn't
    // clipped however far away it is.
    expected.SetPerspective(60.0f, 1.25f, 0.003f, 1000.0f);
    expected.Get(2, 2) = -0.999999f;
    expected.Get(3, 2) = -1.0f;
    expected.Get(2, 3) = -1.999999f * 0.003f;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(sky.projectionAtDraw.m_Data[i], expected.m_Data[i]) << "element " << i;
    EXPECT_FLOAT_EQ(Matrix4x4f(sky.GetProjectionMatrix()).Get(0, 0), before.Get(0, 0)) << "the matrices are put back";

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(40.0f);
    Skybox::RenderSkybox(shader, nullptr, *camera);
    // An orthographic camera still gets a perspective sky: x and y keep scale 1 whatever the
    // orthographic size, and only the depth elements change. Element (3, 3) stays 1 from the
    // identity.
    Matrix4x4f fixed = Matrix4x4f::identity;
    fixed.Get(2, 2) = -0.999999f;
    fixed.Get(3, 2) = -1.0f;
    fixed.Get(2, 3) = -1.999999f * 0.003f;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(sky.projectionAtDraw.m_Data[i], fixed.m_Data[i]) << "orthographic, element " << i;
}

TEST_F(SkyboxTest, SixPassesDrawOneFaceEachAndOtherCountsTheWholeCube)
{
    Skybox::RenderSkybox(NewShader(SkyShader(6)), nullptr, *camera);
    // The numbers are the channel mask, 4 vertices, 0 indices and the mode, in the order GetChunk
    // traces them.
    EXPECT_EQ(Count("GetChunk 9 4 0 2"), 6);
    // The order matters as much as the count: each pass must set its state before its own face is
    // drawn.
    EXPECT_EQ(Draws(), (std::vector<std::string>{ "SetColor 0 0 0 1", "DrawChunk", "SetColor 0.1 0 0 1", "DrawChunk", "SetColor 0.2 0 0 1", "DrawChunk",
        "SetColor 0.3 0 0 1", "DrawChunk", "SetColor 0.4 0 0 1", "DrawChunk", "SetColor 0.5 0 0 1", "DrawChunk" }));
    ASSERT_EQ(sky.chunks.drawn.size(), 6u);
    // Face f starts at row 4 f of kSkyboxVB, so face 3 starts at row 12, and its four rows of five
    // floats are compared as one run of 20.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(std::memcmp(sky.chunks.drawn[face].data(), kSkyboxVB[face * 4], sizeof(float) * 20), 0) << "face " << face;

    for (int passes : { 1, 2 })
    {
        SCOPED_TRACE(passes);
        // The trace still holds the previous shader's draws, which would be added to the counts
        // below.
        sky.trace.clear();
        Skybox::RenderSkybox(NewShader(SkyShader(passes)), nullptr, *camera);
        EXPECT_EQ(Count("GetChunk"), 0);
        EXPECT_EQ(Count("ImmediateBegin 2"), passes);
        // Six faces of four corners: 24 vertices for one pass, 48 for two.
        EXPECT_EQ(Count("ImmediateVertex"), 24 * passes);
        // The texture coordinate of each corner is its direction from the centre.
        for (size_t i = 0; i + 1 < sky.trace.size(); ++i)
        {
            if (sky.trace[i].rfind("ImmediateTexCoordAll", 0) == 0)
            {
                // Compares the recorded numbers as text, so it needs each texture coordinate to be
                // followed directly by its vertex in the trace.
                EXPECT_EQ(sky.trace[i].substr(strlen("ImmediateTexCoordAll")), sky.trace[i + 1].substr(strlen("ImmediateVertex")));
            }
        }
    }
}

TEST_F(SkyboxTest, AFaceTheBufferRefusesIsSkipped)
{
    // Call 2 is the request for the third face, since the six-pass sky asks for one chunk per
    // face.
    sky.chunks.refused = { 2 };
    Skybox::RenderSkybox(NewShader(SkyShader(6)), nullptr, *camera);
    // Faces 0, 1, 3, 4 and 5 remain, which moves face 3 to index 2. A refusal must skip one face
    // and not end the loop.
    ASSERT_EQ(sky.chunks.drawn.size(), 5u);
    EXPECT_EQ(std::memcmp(sky.chunks.drawn[2].data(), kSkyboxVB[3 * 4], sizeof(float) * 20), 0) << "the third face drawn is face 3";
}

TEST_F(SkyboxTest, NoShaderOrMaterialDrawsNothing)
{
    Skybox::RenderSkybox((Shader*)nullptr, nullptr, *camera);
    Skybox::RenderSkybox((Korva::Material*)nullptr, *camera);
    // The two prefixes cover both ways of drawing: the whole cube and the single faces.
    EXPECT_EQ(Count("ImmediateBegin"), 0);
    EXPECT_EQ(Count("GetChunk"), 0);
}
