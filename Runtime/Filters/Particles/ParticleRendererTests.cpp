// Tests of the legacy particle renderer: its stored form and checks, the texture-sheet frames,
// the quads of every mode read back from a memory-backed dynamic vertex buffer under a current
// camera, the sort of the emitter's list, the bounds and the visibility.
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/LegacyParticleTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Framework/MemoryDynamicVBO.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Runs the legacy particle renderer against a device that keeps vertices in memory and logs
// profiling events, then compares what it drew with corners, frames and colours worked out by
// hand. The fixture puts an emitter and the renderer on one game object; a test fills the
// emitter's list, makes a camera current, calls Render and reads the last chunk back through
// Drawn. A camera must be current before Render, or nothing reaches the buffer. Other tests skip
// drawing and look at stored bytes, the frame table, the depth sort or the bounds directly.
class LegacyParticleDevice : public RecordingGfxDevice
{
public:
    // Handing out the member lets a test inspect requests, draws and vertices after Render
    // returns.
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    // Begin and end go into one list, so a comparison of the list checks their order and pairing
    // as well as their number.
    void BeginProfileEvent(const char* name) override { events.push_back(std::string("begin ") + name); }
    void EndProfileEvent() override { events.push_back("end"); }
    MemoryDynamicVBO chunks;
    std::vector<std::string> events;
};

// Full life by default: energy equals startEnergy, which selects the first texture frame. As
// startEnergy is 1, a test that overwrites energy with 0.25 gets a particle with a quarter of its
// life left.
Particle MakeParticle(const Vector3f& position, float size = 1.0f, const Vector3f& velocity = Vector3f::zero, float rotation = 0.0f)
{
    Particle particle = {};
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    particle.rotation = rotation;
    particle.energy = 1.0f;
    particle.startEnergy = 1.0f;
    // Four different channel values, so that swapped or lost channels show up in a colour
    // comparison.
    particle.color = ColorRGBA32(10, 20, 30, 40);
    return particle;
}

void ExpectFrame(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}
}

class ParticleRendererTest : public LegacyParticleTest
{
protected:
    // The base fixture is set up first and torn down last, so the device and objects made here
    // live within its lifetime.
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        SetGfxDevice(&device);
        // Drawn depends on this: it reads the vertex copies that the buffer keeps for finished
        // draws.
        device.chunks.keepDrawnVertices = true;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        // Particles fed by hand: the emitter emits nothing of its own.
        emitter = MakeEllipsoid();
        emitter->SetEmit(false);
        renderer = Make<ParticleRenderer>(kParticleRendererClassID);
        // Several expected values rest on the defaults set here: a length scale of 2, a velocity
        // scale of 0 and a maximum particle size of 0.25.
        renderer->Reset();
        // Sharing the emitter's game object is the only link the fixture makes between the two; no
        // test passes the emitter to Render.
        emitter->GetGameObjectPtr()->AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kAwakeDefault);
    }
    void TearDown() override
    {
        // The render manager is not part of the fixture, so a camera left current would carry over
        // into later tests, including the one that needs none.
        GetRenderManager().SetCurrentCamera(0);
        // The device is a member of this fixture and dies with it; the global pointer must be
        // dropped before that.
        SetGfxDevice(nullptr);
        LegacyParticleTest::TearDown();
    }

    // A perspective camera whose far plane at 1000 is 100 wide; the device's view is the identity,
    // so particle positions are view-space positions.
    Camera* MakeCamera(const Quaternionf& rotation = Quaternionf::identity, bool orthographic = false)
    {
        Korva::GameObject* gameObject = MakeGameObject("camera");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalRotation(rotation);
        gameObject->AddComponentInternal(transform);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetFar(1000.0f);
        camera->SetAspect(1.0f);
        // Width at the far plane is 2 * far * tan(fov / 2), here 2 * 1000 * 0.05 = 100. The setter
        // gets degrees, about 5.7.
        camera->SetFov(2.0f * std::atan(0.05f) * 180.0f / kPi);
        camera->SetOrthographic(orthographic);
        gameObject->AddComponentInternal(camera);
        gameObject->Activate();
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        // The view stays the identity even when the camera's transform is rotated, so a rotation
        // passed in changes the camera's own directions but not the space of the particle
        // positions.
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        return camera;
    }

    // The quads of the last drawn chunk.
    std::vector<LegacyParticleVertex> Drawn()
    {
        std::vector<LegacyParticleVertex> vertices;
        // Empty when nothing was drawn, which is why callers check the size before indexing.
        if (device.chunks.drawnVertices.empty())
            return vertices;
        const std::vector<uint8_t>& bytes = device.chunks.drawnVertices.back();
        vertices.resize(bytes.size() / sizeof(LegacyParticleVertex));
        // The chunk is kept as raw bytes, so the vertices are copied out instead of reinterpreting
        // the byte pointer, which need not be aligned for them.
        memcpy(static_cast<void*>(vertices.data()), bytes.data(), vertices.size() * sizeof(LegacyParticleVertex));
        return vertices;
    }

    LegacyParticleDevice device;
    ChannelAssigns channels;
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
};

// Compares just the end of the stream, since the inherited renderer fields come before it, then
// checks the field names and flags, and finally turns the same data into the older layout and
// loads that.
TEST_F(ParticleRendererTest, StoredFormPutsTheCameraVelocityShareFirstAndTheGridLast)
{
    renderer->SetCameraVelocityScale(0.5f);
    renderer->SetRenderMode(kParticleStretched);
    renderer->SetUVAnimationXTile(3);
    renderer->SetUVAnimationYTile(2);
    renderer->SetUVAnimationCycles(1.5f);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*renderer, kTransferSkipComponentLinks);
    std::vector<uint8_t> expected;
    ObjectTransferTest::AppendFloat(expected, 0.5f);
    // This 3 is the stored render mode, kParticleStretched; the 3 after the loop is the column
    // count.
    ObjectTransferTest::AppendInt(expected, 3);
    // Length scale, velocity scale and maximum particle size, untouched since Reset.
    for (float value : { 2.0f, 0.0f, 0.25f })
        ObjectTransferTest::AppendFloat(expected, value);
    ObjectTransferTest::AppendInt(expected, 3);
    ObjectTransferTest::AppendInt(expected, 2);
    ObjectTransferTest::AppendFloat(expected, 1.5f);
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - (long)expected.size(), bytes.end()), expected);

    TypeTree tree = ObjectTransferTest::GenerateObjectTree(*renderer, kTransferSkipComponentLinks);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::pair<std::string, int>> fields;
    // The compact-value bit is masked out so that the comparison covers the remaining flags alone.
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        fields.emplace_back(child->m_Name.c_str(), child->m_MetaFlag & ~kMetaCompactValue);
    // Guards the iterator arithmetic below, which would step before the beginning of a shorter
    // list.
    ASSERT_GE(fields.size(), 6u);
    const std::vector<std::pair<std::string, int>> tail(fields.end() - 6, fields.end());
    const std::vector<std::pair<std::string, int>> expectedTail = { { "m_CameraVelocityScale", 0 }, { "m_StretchParticles", 0x800 }, { "m_LengthScale", 0x800 },
        { "m_VelocityScale", 0 }, { "m_MaxParticleSize", 0 }, { "UV Animation", 0 } };
    EXPECT_EQ(tail, expectedTail);
    const TypeTree& grid = tree.m_Children.back();
    EXPECT_STREQ(grid.m_Type.c_str(), "UVAnimation");
    std::vector<std::pair<std::string, int>> gridFields;
    for (TypeTree::const_iterator child = grid.m_Children.begin(); child != grid.m_Children.end(); ++child)
        gridFields.emplace_back(child->m_Name.c_str(), child->m_MetaFlag & ~kMetaCompactValue);
    const std::vector<std::pair<std::string, int>> expectedGrid = { { "x Tile", 0x800 }, { "y Tile", 0x800 }, { "cycles", 0x800 } };
    EXPECT_EQ(gridFields, expectedGrid);

    // Older data holds only the column count in place of the group; rows and cycles stay.
    TypeTree& oldGroup = tree.m_Children.back();
    // A copy, not a reference: the assignment below replaces the group that owns this child, so
    // its source must not live inside it.
    TypeTree count = oldGroup.m_Children.front();
    count.m_Name = "m_AnimatedTextureCount";
    oldGroup = count;
    tree.m_Version = 1;
    // Drops the last two four-byte values, the rows and the cycles, which leaves the column count
    // at the end of the data.
    std::vector<uint8_t> old(bytes.begin(), bytes.end() - 8);
    // Changes the low byte of the little-endian column count from 3 to 5, a value that can come
    // only from the old data.
    old[old.size() - 4] = 5;
    ParticleRenderer* loaded = Make<ParticleRenderer>(kParticleRendererClassID);
    loaded->Reset();
    // Set before loading to values that differ from the stored 2 and 1.5, so finding them
    // afterwards proves that the load left them alone.
    loaded->SetUVAnimationYTile(4);
    loaded->SetUVAnimationCycles(2.0f);
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*loaded, tree, old, kTransferSkipComponentLinks));
    EXPECT_EQ(5, loaded->GetUVAnimation().xTile);
    EXPECT_EQ(4, loaded->GetUVAnimation().yTile);
    EXPECT_EQ(2.0f, loaded->GetUVAnimation().cycles);
}

TEST_F(ParticleRendererTest, ChecksAndSettersKeepTheGridUsable)
{
    ParticleRenderer& r = *renderer;
    // The last 16 bytes are four values of four bytes: maximum size, columns, rows and cycles.
    // Each is overwritten in place to imitate bad data.
    std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(r, kTransferSkipComponentLinks);
    // Stored NaN size, tiles 0 and -3, cycles -1.
    const size_t tail = bytes.size() - 16;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    memcpy(&bytes[tail], &nan, 4);
    const int32_t zero = 0, negative = -3;
    const float minusOne = -1.0f;
    memcpy(&bytes[tail + 4], &zero, 4);
    memcpy(&bytes[tail + 8], &negative, 4);
    memcpy(&bytes[tail + 12], &minusOne, 4);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(r, bytes, kTransferSkipComponentLinks));
    // The NaN size has to end up as 0. Every ordered comparison with NaN is false, so a plain
    // "less than 0" test would let it through.
    r.CheckConsistency();
    EXPECT_EQ(0.0f, r.GetMaxParticleSize());
    EXPECT_EQ(1, r.GetUVAnimation().xTile);
    EXPECT_EQ(1, r.GetUVAnimation().yTile);
    EXPECT_EQ(0.0f, r.GetUVAnimation().cycles);

    // Going through 2 first shows that 0 is clamped to 1; a setter that ignored the bad value
    // would leave 2.
    r.SetUVAnimationXTile(2);
    r.SetUVAnimationXTile(0);
    EXPECT_EQ(1, r.GetUVAnimation().xTile);
    // A 1x1 grid keeps no frame table at all, so the count is 0 and not 1.
    EXPECT_EQ(0, r.GetNumUVFrames());
    r.SetUVAnimationCycles(nan);
    EXPECT_EQ(0.0f, r.GetUVAnimation().cycles);
    const Rectf frames[2] = { Rectf(0, 0, 1, 1), Rectf(0.5f, 0, 0.5f, 1) };
    r.SetUVFrames(frames, 2);
    EXPECT_EQ(2, r.GetNumUVFrames());
    // A negative count clears the frames set just before, and the pointer becomes null along with
    // the count.
    r.SetUVFrames(frames, -1);
    EXPECT_EQ(0, r.GetNumUVFrames());
    EXPECT_EQ(nullptr, r.GetUVFrames());
}

TEST_F(ParticleRendererTest, FramesRunLeftToRightFromTheTopAndStepOverTheLife)
{
    MakeCamera();
    struct Case
    {
        int xTile;
        int yTile;
        float cycles;
        float life;
        Rectf uv;
    };
    // (x, y, w, h) of the frame shown by a particle with that share of its life left.
    const Case cases[] = {
        { 1, 1, 1.0f, 1.0f, Rectf(0, 0, 1, 1) },
        { 2, 2, 1.0f, 1.0f, Rectf(0, 0.5f, 0.5f, 0.5f) },
        { 2, 2, 1.0f, 0.5f, Rectf(0, 0, 0.5f, 0.5f) },
        // K = 6: a quarter through the life is 1.5 frames, frame 4 of 6 wraps to 0.
        { 2, 2, 1.5f, 0.75f, Rectf(0.5f, 0.5f, 0.5f, 0.5f) },
        { 2, 2, 1.5f, 0.25f, Rectf(0, 0.5f, 0.5f, 0.5f) },
    };
    // The frame is the part of life already spent times tiles times cycles, rounded down and
    // wrapped at the tile count. In the 2x2 grid with one cycle, half a life gives 0.5 * 4 = 2,
    // the left tile of the bottom row.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.xTile << "x" << c.yTile << " cycles " << c.cycles << " life " << c.life);
        renderer->SetUVAnimationXTile(c.xTile);
        renderer->SetUVAnimationYTile(c.yTile);
        renderer->SetUVAnimationCycles(c.cycles);
        Particle particle = MakeParticle(Vector3f(0, 0, -10));
        particle.energy = c.life;
        emitter->GetParticles().clear();
        emitter->GetParticles().push_back(particle);
        renderer->Render(0, channels);
        const std::vector<LegacyParticleVertex> quad = Drawn();
        ASSERT_EQ(4u, quad.size());
        // Corners run top left, top right, bottom right, bottom left. Texture v grows upwards, so
        // the top row of a 2x2 grid starts at v = 0.5.
        const Vector2f expected[4] = { Vector2f(c.uv.x, c.uv.y + c.uv.height), Vector2f(c.uv.x + c.uv.width, c.uv.y + c.uv.height), Vector2f(c.uv.x + c.uv.width, c.uv.y),
            Vector2f(c.uv.x, c.uv.y) };
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(expected[k].x, quad[k].uv.x) << k;
            EXPECT_FLOAT_EQ(expected[k].y, quad[k].uv.y) << k;
        }
    }
    renderer->SetUVAnimationXTile(2);
    renderer->SetUVAnimationYTile(2);
    // Cycles are still 1.5 from the last case, yet there are 4 entries: the table holds one
    // rectangle per tile, and cycles matter only when a particle picks one.
    ASSERT_EQ(4, renderer->GetNumUVFrames());
    ExpectFrame(Rectf(0, 0.5f, 0.5f, 0.5f), renderer->GetUVFrames()[0]);
    ExpectFrame(Rectf(0.5f, 0.5f, 0.5f, 0.5f), renderer->GetUVFrames()[1]);
    ExpectFrame(Rectf(0, 0, 0.5f, 0.5f), renderer->GetUVFrames()[2]);
    ExpectFrame(Rectf(0.5f, 0, 0.5f, 0.5f), renderer->GetUVFrames()[3]);
}

// Particles of an emitter whose mesh was unusable have no life at all; they show frame 0.
TEST_F(ParticleRendererTest, AParticleWithoutAStartEnergyShowsTheFirstFrame)
{
    MakeCamera();
    renderer->SetUVAnimationXTile(2);
    renderer->SetUVAnimationYTile(2);
    Particle particle = MakeParticle(Vector3f(0, 0, -10));
    // Energy over start energy would be 0 / 0 here, so the frame cannot come from that ratio.
    particle.energy = 0.0f;
    particle.startEnergy = 0.0f;
    // As the mesh emitter leaves them for an unusable mesh.
    emitter->GetParticles().push_back(particle);
    renderer->Render(0, channels);
    const std::vector<LegacyParticleVertex> quad = Drawn();
    ASSERT_EQ(4u, quad.size());
    // Vertex 3 is the bottom left corner; frame 0 of a 2x2 grid has it at (0, 0.5), while frame 2
    // would give (0, 0).
    EXPECT_FLOAT_EQ(0.0f, quad[3].uv.x);
    EXPECT_FLOAT_EQ(0.5f, quad[3].uv.y);
}

TEST_F(ParticleRendererTest, QuadsOfEveryMode)
{
    Camera* camera = MakeCamera();
    // The size limit depends on this width. At depth 100 the view is 100 * 100 / 1000 = 10 wide,
    // and the maximum size of 0.25 allows 2.5 of it, hence corners at 1.25 in the limited row.
    ASSERT_NEAR(100.0f, camera->CalculateFarPlaneWorldSpaceLength(), 1e-2f);
    // Half a unit quad turned by 0.5 radians: c is about 0.439 and s about 0.240. The upper left
    // corner (-0.5, 0.5) turns clockwise to (-c + s, c + s), about (-0.199, 0.679).
    const float c = std::cos(0.5f) * 0.5f;
    const float s = std::sin(0.5f) * 0.5f;
    struct Case
    {
        const char* name;
        int mode;
        std::vector<Particle> particles;
        std::vector<Vector3f> corners;
    };
    // Corners are listed four per particle, in drawing order. The stretched rows use the default
    // scales, so speed adds no length and gives only the direction. A mode number that matches
    // nothing still draws its quad, with every corner at the origin.
    const std::vector<Case> cases = {
        // 1/40 of the view at depth 100 is 2.5 wide, less than the size of 50.
        { "limited billboard", kParticleBillboard, { MakeParticle(Vector3f(0, 0, -100), 50.0f) },
            { Vector3f(-1.25f, 1.25f, -100), Vector3f(1.25f, 1.25f, -100), Vector3f(1.25f, -1.25f, -100), Vector3f(-1.25f, -1.25f, -100) } },
        { "billboard", kParticleBillboard, { MakeParticle(Vector3f(1, 2, -100), 1.0f) },
            { Vector3f(0.5f, 2.5f, -100), Vector3f(1.5f, 2.5f, -100), Vector3f(1.5f, 1.5f, -100), Vector3f(0.5f, 1.5f, -100) } },
        // Rotated from the second particle on; the third, at rotation 0, takes the rotated formulas.
        { "rotated billboards", kParticleBillboard, { MakeParticle(Vector3f(0, 0, -100)), MakeParticle(Vector3f(0, 0, -100), 1.0f, Vector3f::zero, 0.5f) },
            { Vector3f(-0.5f, 0.5f, -100), Vector3f(0.5f, 0.5f, -100), Vector3f(0.5f, -0.5f, -100), Vector3f(-0.5f, -0.5f, -100), Vector3f(-c + s, c + s, -100),
                Vector3f(c + s, c - s, -100), Vector3f(c - s, -c - s, -100), Vector3f(-c - s, -c + s, -100) } },
        // At rest relative to the camera: the tail is the head and the quad has no width.
        { "stretched at rest", kParticleStretched, { MakeParticle(Vector3f(1, 0, -100)) },
            { Vector3f(1, 0, -100), Vector3f(1, 0, -100), Vector3f(1, 0, -100), Vector3f(1, 0, -100) } },
        // Moving along +x at 1: the tail lies 2 (the length scale times the size) behind.
        { "stretched", kParticleStretched, { MakeParticle(Vector3f(0, 0, -100), 1.0f, Vector3f(1, 0, 0)) },
            { Vector3f(0, -0.5f, -100), Vector3f(-2, -0.5f, -100), Vector3f(-2, 0.5f, -100), Vector3f(0, 0.5f, -100) } },
        { "stretched forward", kParticleStretchForward, { MakeParticle(Vector3f(0, 0, -100), 1.0f, Vector3f(1, 0, 0)) },
            { Vector3f(0, 0.5f, -100), Vector3f(2, 0.5f, -100), Vector3f(2, -0.5f, -100), Vector3f(0, -0.5f, -100) } },
        // Lying in the x-z plane: the near and far edges differ in depth.
        { "horizontal", kParticleHorizontalBillboard, { MakeParticle(Vector3f(0, 0, -100)) },
            { Vector3f(-0.5f, 0, -99.5f), Vector3f(0.5f, 0, -99.5f), Vector3f(0.5f, 0, -100.5f), Vector3f(-0.5f, 0, -100.5f) } },
        // The second is rotated: flat quads switch to the rotated formulas from there on.
        { "rotated flat", kParticleHorizontalBillboard, { MakeParticle(Vector3f(0, 0, -100)), MakeParticle(Vector3f(0, 0, -100), 1.0f, Vector3f::zero, 0.5f) },
            { Vector3f(-0.5f, 0, -99.5f), Vector3f(0.5f, 0, -99.5f), Vector3f(0.5f, 0, -100.5f), Vector3f(-0.5f, 0, -100.5f), Vector3f(-c - s, 0, -100 + c - s),
                Vector3f(c - s, 0, -100 + s + c), Vector3f(c + s, 0, -100 + s - c), Vector3f(-c + s, 0, -100 - s - c) } },
        { "vertical", kParticleVerticalBillboard, { MakeParticle(Vector3f(0, 0, -100)) },
            { Vector3f(-0.5f, 0.5f, -100), Vector3f(0.5f, 0.5f, -100), Vector3f(0.5f, -0.5f, -100), Vector3f(-0.5f, -0.5f, -100) } },
        { "no such mode", 7, { MakeParticle(Vector3f(1, 2, -100)) }, { Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f::zero } },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        renderer->SetRenderMode(row.mode);
        emitter->GetParticles().clear();
        for (const Particle& particle : row.particles)
            emitter->GetParticles().push_back(particle);
        // The counter runs on across the rows, so each row is checked against its value just
        // before Render.
        const int drawsBefore = device.chunks.draws;
        renderer->Render(0, channels);
        ASSERT_EQ(drawsBefore + 1, device.chunks.draws);
        EXPECT_EQ(kLegacyParticleChannelMask, device.chunks.requestedMask);
        EXPECT_EQ(DynamicVBO::kDrawQuads, device.chunks.mode);
        // Quads are drawn without an index buffer, so the chunk must ask for no indices.
        EXPECT_EQ(0u, device.chunks.requestedIndices);
        const std::vector<LegacyParticleVertex> quads = Drawn();
        // Stops the test before a longer result could index past the expected corners.
        ASSERT_EQ(row.corners.size(), quads.size());
        for (size_t k = 0; k < quads.size(); ++k)
        {
            SCOPED_TRACE(k);
            ExpectNearVector(row.corners[k], quads[k].position);
            // The normal is the same in every mode, even for quads lying flat in the x-z plane.
            ExpectNearVector(Vector3f(0, 0, 1), quads[k].normal);
            EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), quads[k].color);
        }
    }
}

// The upright quads turn towards the camera's horizontal view direction; a camera looking
// straight down has none, and the quads collapse to vertical lines.
TEST_F(ParticleRendererTest, UprightQuadsUnderACameraLookingStraightDownAreLines)
{
    // Turned 90 degrees about x: the camera's forward (0, 0, 1) becomes (0, -1, 0).
    MakeCamera(Quaternionf(std::sin(kPi * 0.25f), 0.0f, 0.0f, std::cos(kPi * 0.25f)));
    renderer->SetRenderMode(kParticleVerticalBillboard);
    emitter->GetParticles().push_back(MakeParticle(Vector3f(3, 0, -100)));
    renderer->Render(0, channels);
    const std::vector<LegacyParticleVertex> quad = Drawn();
    ASSERT_EQ(4u, quad.size());
    // Without a horizontal view direction the width axis is zero, so all four corners keep the
    // particle's own x of 3 instead of spreading to 2.5 and 3.5.
    for (const LegacyParticleVertex& vertex : quad)
        EXPECT_NEAR(3.0f, vertex.position.x, 1e-5f);
}

TEST_F(ParticleRendererTest, SortedBillboardsReorderTheEmittersListFarthestFirst)
{
    MakeCamera();
    renderer->SetRenderMode(kParticleSortedBillboard);
    // Neither ascending nor descending, so an untouched or merely reversed list would fail. The
    // view looks along -z, which makes -5 the farthest.
    for (float depth : { -1.0f, -5.0f, -3.0f })
        emitter->GetParticles().push_back(MakeParticle(Vector3f(0, 0, depth)));
    renderer->Render(0, channels);
    // Reads the emitter's own list, not a copy: rendering in this mode changes the order that the
    // emitter keeps afterwards.
    const ParticleArray& sorted = emitter->GetParticles();
    ASSERT_EQ(3u, sorted.size());
    EXPECT_EQ(-5.0f, sorted[0].position.z);
    EXPECT_EQ(-3.0f, sorted[1].position.z);
    EXPECT_EQ(-1.0f, sorted[2].position.z);
    EXPECT_FLOAT_EQ(-5.0f, Drawn()[0].position.z);
}

TEST_F(ParticleRendererTest, SortingKeepsEqualDepthsInOrderAndMatchesTheStepwiseSortPastItsBudget)
{
    // Reversed beyond the step budget, with equal keys marked by their x.
    std::vector<Particle> particles;
    std::vector<float> keys;
    for (int i = 0; i < 200; ++i)
    {
        particles.push_back(MakeParticle(Vector3f((float)i, 0, 0)));
        // Keys come in pairs, 0, 0, -1, -1 down to -99, -99, so each depth has two particles whose
        // relative order can be checked.
        keys.push_back((float)(-(i / 2)));
    }
    std::vector<float> sortedKeys = keys;
    // Keys and particles are parallel arrays and are reordered together; the smallest key, which
    // is the farthest, ends up first.
    SortParticlesByDepth(particles.data(), sortedKeys.data(), particles.size());
    for (size_t i = 0; i < particles.size(); ++i)
    {
        // Slot 0 expects pair 99, so key -99 and x = 198; slot 1 has the same key and x = 199. The
        // lower x comes first within a pair, which an unstable sort would not guarantee.
        const int expectedPair = 99 - (int)i / 2;
        EXPECT_EQ((float)(expectedPair * 2 + (int)(i % 2)), particles[i].position.x) << i;
        EXPECT_EQ((float)-expectedPair, sortedKeys[i]) << i;
    }
}

TEST_F(ParticleRendererTest, WithoutParticlesNothingIsDrawnButTheEventIsClosedAndTheRendererHides)
{
    MakeCamera();
    emitter->GetParticles().push_back(MakeParticle(Vector3f(0, 0, -10)));
    // Made visible first, so that the hidden state checked below is a real change and not just the
    // initial value.
    renderer->UpdateRenderer();
    EXPECT_TRUE(renderer->GetVisible());
    emitter->GetParticles().clear();
    renderer->UpdateRenderer();
    EXPECT_FALSE(renderer->GetVisible());
    // Leaves only the events of the Render call that follows in the list.
    device.events.clear();
    renderer->Render(0, channels);
    // No chunk is even requested for an empty list.
    EXPECT_EQ(0, device.chunks.chunks);
    EXPECT_EQ((std::vector<std::string>{ "begin ParticleRenderer.Render", "end" }), device.events);
}

TEST_F(ParticleRendererTest, ARefusedChunkSkipsTheDrawOfThatCall)
{
    MakeCamera();
    emitter->GetParticles().push_back(MakeParticle(Vector3f(0, 0, -10)));
    device.chunks.refuse = true;
    renderer->Render(0, channels);
    // The refused request is counted, but there is neither a draw nor a release: a chunk that was
    // never handed out must not be given back.
    EXPECT_EQ(1, device.chunks.chunks);
    EXPECT_EQ(0, device.chunks.draws);
    EXPECT_EQ(0, device.chunks.releases);
    device.chunks.refuse = false;
    // The refusal affects that one call; the next Render asks again and draws.
    renderer->Render(0, channels);
    EXPECT_EQ(1, device.chunks.draws);
}

TEST_F(ParticleRendererTest, StretchedBoundsReachTheTailsBeforeTheWidening)
{
    renderer->SetRenderMode(kParticleStretched);
    renderer->SetLengthScale(2.0f);
    renderer->SetVelocityScale(0.5f);
    // The tail length is the length scale times the size plus the velocity scale times the speed:
    // 2 * 1 + 0.5 * 2 = 3. It points against the velocity, so the box reaches x = -3.
    emitter->GetParticles().push_back(MakeParticle(Vector3f::zero, 1.0f, Vector3f(2, 0, 0)));
    MinMaxAABB box(Vector3f::zero, Vector3f::zero);
    renderer->AdjustBoundsForStretch(*emitter, box);
    ExpectNearVector(Vector3f(-3, 0, 0), box.m_Min);
    // The head stays the upper end, and no half size is added on any axis.
    ExpectNearVector(Vector3f::zero, box.m_Max);
}

// Outside a camera's rendering there is nothing to size the quads by: nothing is drawn, and the
// sample and event still close.
TEST_F(ParticleRendererTest, WithoutACurrentCameraNothingIsDrawn)
{
    // No camera is made in this test, so the particle alone is not enough to get a chunk
    // requested.
    emitter->GetParticles().push_back(MakeParticle(Vector3f(0, 0, -10)));
    renderer->Render(0, channels);
    EXPECT_EQ(0, device.chunks.chunks);
    EXPECT_EQ((std::vector<std::string>{ "begin ParticleRenderer.Render", "end" }), device.events);
}

TEST_F(ParticleRendererTest, AGridTooLargeToTabulateOrFramesWithoutDataShowTheWholeTexture)
{
    renderer->SetUVAnimationXTile(1 << 16);
    {
        TestLogCapture log;
        // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a limit checked on a 32-bit
        // product would miss it. The log is captured around this setter alone, because the product
        // becomes too large here.
        renderer->SetUVAnimationYTile(1 << 16);
        EXPECT_TRUE(log.Contains("too many frames"));
    }
    EXPECT_EQ(0, renderer->GetNumUVFrames());
    // A count without data must leave no frames, or rendering would read through a null pointer.
    renderer->SetUVFrames(nullptr, 3);
    EXPECT_EQ(0, renderer->GetNumUVFrames());
    MakeCamera();
    emitter->GetParticles().push_back(MakeParticle(Vector3f(0, 0, -10)));
    renderer->Render(0, channels);
    const std::vector<LegacyParticleVertex> quad = Drawn();
    ASSERT_EQ(4u, quad.size());
    // The upper right corner at (1, 1) means the whole texture; the first tile of a grid with
    // several columns would end at a smaller u.
    EXPECT_FLOAT_EQ(1.0f, quad[1].uv.x);
    EXPECT_FLOAT_EQ(1.0f, quad[1].uv.y);
}
