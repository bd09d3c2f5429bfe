// The geometry particles are drawn with: the corners, size limit, sheet frames, stretching,
// normals and winding of the four quad modes, and the mesh choice, chunking, vertex layouts,
// placement and tints of mesh particles (drawn on a recording device whose chunks are memory).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemMeshGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRendererTestFixture.h"
#include "Runtime/Math/Random/Rand.h"

namespace
{
// Particles of the quad tests with the render-time values the generators read.
struct QuadTestParticles
{
    // The vectors run parallel to the particles: entry i of each belongs to particle i.
    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
    ParticleSystemParticlesTempData temp;

    void Add(const Vector3f& position, float size, float rotation = 0.0f, const Vector3f& velocity = Vector3f::zero, float sheetPosition = 0.0f)
    {
        // The size goes into sizes as well because the quad generators read it from the temp data,
        // not from the particle. The four colour bytes differ, so that swapped channels would
        // show.
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.position = position;
        particle.velocity = velocity;
        particle.rotation = rotation;
        particle.size = size;
        particle.lifetime = particle.startLifetime = 10.0f;
        particles.AddParticle(particle);
        colors.push_back(ColorRGBA32(10, 20, 30, 40));
        sizes.push_back(size);
        sheet.push_back(sheetPosition);
    }

    // The result points into the vectors, and a later Add may reallocate them, so it has to be
    // fetched after the last Add. Without a sheet the index pointer is null, which is fine because
    // the generator then doesn't read it.
    ParticleSystemParticlesTempData& Temp(bool withSheet)
    {
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.sheetIndex = withSheet ? sheet.data() : nullptr;
        temp.particleCount = colors.size();
        return temp;
    }
};

// A perspective camera whose far plane at 100 is 100 wide: the view is |z| wide at depth z.
ParticleCameraInfo WideCamera(const Vector3f& velocity = Vector3f::zero)
{
    // In field order: velocity, not orthographic, far clip 100, far plane width 100.
    return ParticleCameraInfo { velocity, false, 100.0f, 100.0f };
}

// The view of a camera at the position, turned by the rotation, looking along its +z.
Matrix4x4f CameraView(const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity)
{
    // A camera looks along its own +z, while the generators expect what is in front at negative z.
    // The flip turns a point 10 ahead of the default camera into z = -10.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToLocal;
    worldToLocal.SetTRInverse(position, rotation);
    return MultiplyMatrices4x4(flip, worldToLocal);
}

// The view also serves as modelView, so particle positions are world positions. Passing the
// identity as view lets a test give them directly in view space, with negative z in front.
std::vector<ParticleSystemVertex> MakeQuads(QuadTestParticles& input, const ParticleSystemRendererData& data, const Matrix4x4f& view, const ParticleCameraInfo& camera,
    bool withSheet = false, int tilesX = 1, int tilesY = 1)
{
    Matrix4x4f inverseView;
    InvertMatrix4x4_General3D(view.GetPtr(), inverseView.GetPtr());
    ParticleSystemParticlesTempData& temp = input.Temp(withSheet);
    // The renderer and mesh fields stay unset here, as the quad generators don't read them.
    ParticleSystemGeomConstInputData constants;
    CalculateParticleGeomConstants(constants, view, inverseView, camera, data, tilesX, tilesY, withSheet);
    std::vector<ParticleSystemVertex> vertices(input.colors.size() * 4);
    DrawParticlesInternal(constants, data, view, inverseView, input.particles, temp, vertices.data(), 0, input.colors.size(), data.m_RenderMode);
    return vertices;
}

// The other settings keep their defaults. The size limits expected below rest on the default
// m_MaxParticleSize, a share of 0.5 of the view width.
ParticleSystemRendererData DataOfMode(int mode)
{
    ParticleSystemRendererData data;
    data.m_RenderMode = mode;
    return data;
}

// Twice the signed area of the quad's corners as the camera sees them (x right, y up): negative
// when they run clockwise.
float ScreenWinding(const ParticleSystemVertex* quad)
{
    float area = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f& a = quad[k].position;
        const Vector3f& b = quad[(k + 1) % 4].position;
        // Dividing by -z projects a corner to the screen, so this needs corners that are not at
        // depth 0. The cross products of neighbouring corners add up to twice the area. An
        // unturned quad of size 1 at depth 20 is 0.05 wide on screen and gives -0.005.
        area += (a.x / -a.z) * (b.y / -b.z) - (b.x / -b.z) * (a.y / -a.z);
    }
    return area;
}

// The tolerance applies to each component separately, not to the distance.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
}

// The view is 20 wide at this depth, which limits sizes to 10, so size 1 passes unchanged and a
// corner lies 0.5 from the centre along x and y.
TEST(ParticleQuadGeometry, BillboardCornersSitAroundTheCentreAndTurnClockwise)
{
    // At a quarter turn the sine is 1 and the cosine nearly 0, which makes corner 0's direction (s
    // - c, s + c) = (1, 1).
    const struct
    {
        const char* name;
        float rotation;
        // Corner 0's offset from the centre, in units of half the size.
        float x0, y0;
    } rows[] = {
        { "unturned: top left first", 0.0f, -1.0f, 1.0f },
        { "a quarter turn moves corner 0 to the top right", 1.5707964f, 1.0f, 1.0f },
    };
    for (const auto& row : rows)
    {
        QuadTestParticles input;
        input.Add(Vector3f(2.0f, 3.0f, -20.0f), 1.0f, row.rotation);
        const std::vector<ParticleSystemVertex> quad = MakeQuads(input, DataOfMode(kParticleRenderModeBillboard), Matrix4x4f::identity, WideCamera());
        ExpectNear(quad[0].position, Vector3f(2.0f + 0.5f * row.x0, 3.0f + 0.5f * row.y0, -20.0f), row.name);
        // Corner 2 is opposite corner 0, so its offset has the same size and the other sign.
        ExpectNear(quad[2].position, Vector3f(2.0f - 0.5f * row.x0, 3.0f - 0.5f * row.y0, -20.0f), row.name);
        EXPECT_LT(ScreenWinding(quad.data()), 0.0f) << row.name;
    }
    // The loop looks at corners 0 and 2; this quad pins down the other two and the colour, which
    // the four corners share.
    QuadTestParticles input;
    input.Add(Vector3f(2.0f, 3.0f, -20.0f), 1.0f);
    const std::vector<ParticleSystemVertex> quad = MakeQuads(input, DataOfMode(kParticleRenderModeBillboard), Matrix4x4f::identity, WideCamera());
    ExpectNear(quad[1].position, Vector3f(2.5f, 3.5f, -20.0f), "top right");
    ExpectNear(quad[3].position, Vector3f(1.5f, 2.5f, -20.0f), "bottom left");
    for (const ParticleSystemVertex& vertex : quad)
        EXPECT_EQ(vertex.color, ColorRGBA32(10, 20, 30, 40));
}

// In perspective the limit grows with depth: 0.5 * 100 / 100 * 10 = 5 at depth 10 and 15 at depth
// 30. An orthographic view is as wide near as far, here 10, so the limit is 5 at both depths.
TEST(ParticleQuadGeometry, QuadsAreLimitedToAShareOfTheViewWidthAtTheirDepth)
{
    // In the last row z is positive, so the limit is -5. The minimum of -5 and 8 is -5, h is -2.5
    // and corner 1 ends up left of corner 0.
    const struct
    {
        const char* name;
        ParticleCameraInfo camera;
        float depth, size;
        // Corner 1 minus corner 0 along x: negative for a mirrored quad.
        float width;
    } rows[] = {
        { "a view 10 wide limits size 8 to 5", WideCamera(), -10.0f, 8.0f, 5.0f },
        { "size 4 stays 4", WideCamera(), -10.0f, 4.0f, 4.0f },
        { "farther the limit grows", WideCamera(), -30.0f, 8.0f, 8.0f },
        { "orthographic: the same limit near", ParticleCameraInfo { Vector3f::zero, true, 100.0f, 10.0f }, -1.0f, 8.0f, 5.0f },
        { "orthographic: and far", ParticleCameraInfo { Vector3f::zero, true, 100.0f, 10.0f }, -50.0f, 8.0f, 5.0f },
        { "behind a perspective camera the quad is mirrored", WideCamera(), 10.0f, 8.0f, -5.0f },
    };
    for (const auto& row : rows)
    {
        QuadTestParticles input;
        input.Add(Vector3f(0.0f, 0.0f, row.depth), row.size);
        const std::vector<ParticleSystemVertex> quad = MakeQuads(input, DataOfMode(kParticleRenderModeBillboard), Matrix4x4f::identity, row.camera);
        // For an unturned billboard this difference is 2 * h, the size after the limit, sign
        // included.
        EXPECT_NEAR(quad[1].position.x - quad[0].position.x, row.width, 1e-4f) << row.name;
    }
}

// The position times the 4 frames of the 2 x 2 sheet gives the frame, and its fraction the blend:
// 0.5 becomes 2.0, which is frame 2 with no blend, and 0.99 becomes 3.96.
TEST(ParticleQuadGeometry, SheetPositionsPickATileAndTheNextOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last row still passes a position and a 2 x 2 sheet, to show that neither counts when the
    // sheet index is off: both rectangles are the whole texture and the blend is 0.
    const struct
    {
        const char* name;
        bool withSheet;
        float sheet;
        // Current frame: left, bottom, right, top; next frame: left, bottom; blend.
        float left, bottom, right, top, nextLeft, nextBottom, blend;
    } rows[] = {
        { "0.5 of 2 x 2 is frame 2 with frame 3 next", true, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f },
        { "0.99 is frame 3, and frame 4 lies below the sheet", true, 0.99f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f, -0.5f, 0.96f },
        { "0 is the top left tile", true, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f },
        { "NaN shows the first frame", true, nan, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f },
        { "without a sheet the whole texture", false, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        QuadTestParticles input;
        input.Add(Vector3f(0.0f, 0.0f, -10.0f), 1.0f, 0.0f, Vector3f::zero, row.sheet);
        const std::vector<ParticleSystemVertex> quad = MakeQuads(input, DataOfMode(kParticleRenderModeBillboard), Matrix4x4f::identity, WideCamera(), row.withSheet, 2, 2);
        // The corners in their clockwise order from the top left, matching the positions of an
        // unturned billboard.
        const float uvs[4][2] = { { row.left, row.top }, { row.right, row.top }, { row.right, row.bottom }, { row.left, row.bottom } };
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(quad[k].uv.x, uvs[k][0], 1e-5f) << row.name << " corner " << k;
            EXPECT_NEAR(quad[k].uv.y, uvs[k][1], 1e-5f) << row.name << " corner " << k;
            EXPECT_NEAR(quad[k].tangent.z, row.blend, 1e-4f) << row.name;
            EXPECT_EQ(quad[k].tangent.w, 0.0f) << row.name;
        }
        // The tangent holds the next frame's coordinates for its own corner, so the left edge is
        // read at corner 0 and the bottom edge at corner 3.
        EXPECT_NEAR(quad[0].tangent.x, row.nextLeft, 1e-5f) << row.name;
        EXPECT_NEAR(quad[3].tangent.y, row.nextBottom, 1e-5f) << row.name;
    }
}

// The length is size * 2 + speed * 0.1, where the speed is taken after subtracting the scaled
// camera velocity. In the third row 10 - 10 * 1 leaves nothing, so the quad collapses just like
// that of a particle at rest.
TEST(ParticleQuadGeometry, StretchedQuadsRunBackAlongTheVelocity)
{
    const struct
    {
        const char* name;
        Vector3f velocity;
        Vector3f cameraVelocity;
        float cameraVelocityScale;
        float length;
    } rows[] = {
        { "speed 10, size 1: 2 for the size and 1 for the speed", Vector3f(10.0f, 0.0f, 0.0f), Vector3f::zero, 0.0f, 3.0f },
        { "at rest the quad has no length", Vector3f::zero, Vector3f::zero, 0.0f, 0.0f },
        { "a camera moving along takes the speed off", Vector3f(10.0f, 0.0f, 0.0f), Vector3f(10.0f, 0.0f, 0.0f), 1.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        QuadTestParticles input;
        // The position is off the view axis, and the velocity runs across the view, so the stretch
        // shows fully in x and the width in y.
        input.Add(Vector3f(1.0f, 2.0f, 10.0f), 1.0f, 0.0f, row.velocity);
        ParticleSystemRendererData data = DataOfMode(kParticleRenderModeStretch);
        data.m_LengthScale = 2.0f;
        data.m_VelocityScale = 0.1f;
        data.m_CameraVelocityScale = row.cameraVelocityScale;
        const std::vector<ParticleSystemVertex> quad = MakeQuads(input, data, CameraView(), WideCamera(row.cameraVelocity));
        // The head (corners 0 and 3) at the particle, the tail (corners 1 and 2) behind it.
        EXPECT_NEAR(quad[0].position.x - quad[1].position.x, row.length, 1e-4f) << row.name;
        // The width stays 1 in the rows without length too, because across then falls back to the
        // view's x axis.
        EXPECT_NEAR(Magnitude(quad[0].position - quad[3].position), 1.0f, 1e-4f) << row.name;
        // The head is centred on the particle, at x = 1, so stretching must extend the quad
        // backwards and not to both sides.
        EXPECT_NEAR((quad[0].position.x + quad[3].position.x) * 0.5f, 1.0f, 1e-4f) << row.name;
        // A quad without length covers no area, so it has no winding to check.
        if (row.length > 0.0f)
        {
            EXPECT_LT(ScreenWinding(quad.data()), 0.0f) << row.name;
        }
    }
}

// Normals are checked in world space. The view-space facing (0, 0, 1) becomes (0, 0, -1) there for
// a camera looking along +z.
TEST(ParticleQuadGeometry, TheNormalDirectionBendsCornerNormalsTowardsTheViewer)
{
    QuadTestParticles input;
    input.Add(Vector3f(0.0f, 0.0f, 10.0f), 1.0f);
    ParticleSystemRendererData data = DataOfMode(kParticleRenderModeBillboard);
    data.m_NormalDirection = 1.0f;
    // From the particle towards the camera at the origin.
    for (const ParticleSystemVertex& vertex : MakeQuads(input, data, CameraView(), WideCamera()))
        ExpectNear(vertex.normal, Vector3f(0.0f, 0.0f, -1.0f), "facing the viewer");
    // With direction 0 the facing part vanishes. Corner 0's direction (-1, 1, 0), scaled by
    // 0.7071, remains and has length 1.
    data.m_NormalDirection = 0.0f;
    const std::vector<ParticleSystemVertex> bent = MakeQuads(input, data, CameraView(), WideCamera());
    ExpectNear(bent[0].normal, Vector3f(-0.70710677f, 0.70710677f, 0.0f), "corner 0 bent out fully");
    ExpectNear(bent[2].normal, Vector3f(0.70710677f, -0.70710677f, 0.0f), "corner 2 bent out fully");

    // Flat quads face up and upright ones face the camera's side level with the ground, however
    // the camera is turned.
    const struct
    {
        const char* name;
        int mode;
        Matrix4x4f view;
        Vector3f expected;
    } planes[] = {
        { "flat, seen level", kParticleRenderModeHorizontalBillboard, CameraView(), Vector3f(0.0f, 1.0f, 0.0f) },
        { "flat, seen from above", kParticleRenderModeHorizontalBillboard, CameraView(Vector3f(0.0f, 20.0f, 10.0f), AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f)), Vector3f(0.0f, 1.0f, 0.0f) },
        { "flat, seen from a turned camera", kParticleRenderModeHorizontalBillboard, CameraView(Vector3f(-5.0f, 3.0f, 0.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 40.0f) * AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 20.0f)), Vector3f(0.0f, 1.0f, 0.0f) },
        { "upright, seen level", kParticleRenderModeVerticalBillboard, CameraView(), Vector3f(0.0f, 0.0f, -1.0f) },
        { "upright, seen from a camera tilted down", kParticleRenderModeVerticalBillboard, CameraView(Vector3f(0.0f, 5.0f, 0.0f), AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 30.0f)), Vector3f(0.0f, 0.0f, -1.0f) },
    };
    // The particle stays at (0, 0, 10) for all the views, because normals don't depend on where it
    // is. Direction 1 removes the corner part, so the four vertices share one normal.
    for (const auto& row : planes)
    {
        ParticleSystemRendererData planeData = DataOfMode(row.mode);
        planeData.m_NormalDirection = 1.0f;
        for (const ParticleSystemVertex& vertex : MakeQuads(input, planeData, row.view, WideCamera()))
            ExpectNear(vertex.normal, row.expected, row.name, 1e-4f);
    }
}

// The generators write view-space corners, so these are taken back to world space, where the
// expected plane is simple to state. With size 2, h is 1 and a corner lies 0.7071 along each of
// the plane's two axes.
TEST(ParticleQuadGeometry, HorizontalAndVerticalBillboardsLieInTheirWorldPlanes)
{
    // Horizontal, size 2: corners 1 from the centre along the world diagonals of x and z.
    const Matrix4x4f down = CameraView(Vector3f(0.0f, 10.0f, 0.0f), AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    Matrix4x4f fromDown;
    InvertMatrix4x4_General3D(down.GetPtr(), fromDown.GetPtr());
    QuadTestParticles flat;
    // The camera is 10 above the particle, which limits sizes to 5, so size 2 is kept.
    flat.Add(Vector3f(1.0f, 0.0f, 2.0f), 2.0f);
    const std::vector<ParticleSystemVertex> horizontal = MakeQuads(flat, DataOfMode(kParticleRenderModeHorizontalBillboard), down, WideCamera());
    const float d = 0.70710677f;
    ExpectNear(fromDown.MultiplyPoint3(horizontal[0].position), Vector3f(1.0f - d, 0.0f, 2.0f + d), "corner 0", 1e-4f);
    ExpectNear(fromDown.MultiplyPoint3(horizontal[1].position), Vector3f(1.0f + d, 0.0f, 2.0f + d), "corner 1", 1e-4f);
    ExpectNear(fromDown.MultiplyPoint3(horizontal[2].position), Vector3f(1.0f + d, 0.0f, 2.0f - d), "corner 2", 1e-4f);
    EXPECT_LT(ScreenWinding(horizontal.data()), 0.0f) << "seen from above";

    // Vertical, seen from a camera tilted down: upright in the world, facing the camera's way.
    const Matrix4x4f tilted = CameraView(Vector3f(0.0f, 5.0f, 0.0f), AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 30.0f));
    Matrix4x4f fromTilted;
    InvertMatrix4x4_General3D(tilted.GetPtr(), fromTilted.GetPtr());
    QuadTestParticles upright;
    upright.Add(Vector3f(0.0f, 0.0f, 8.0f), 2.0f);
    const std::vector<ParticleSystemVertex> vertical = MakeQuads(upright, DataOfMode(kParticleRenderModeVerticalBillboard), tilted, WideCamera());
    ExpectNear(fromTilted.MultiplyPoint3(vertical[0].position), Vector3f(-d, d, 8.0f), "corner 0", 1e-4f);
    ExpectNear(fromTilted.MultiplyPoint3(vertical[2].position), Vector3f(d, -d, 8.0f), "corner 2", 1e-4f);
    EXPECT_LT(ScreenWinding(vertical.data()), 0.0f) << "seen from the camera";
}

// Covers the mesh mode, which has no quads, and numbers beyond either end of the known modes.
TEST(ParticleQuadGeometry, ModesWithoutQuadsWriteNothing)
{
    for (int mode : { (int)kParticleRenderModeMesh, 9, -1 })
    {
        QuadTestParticles input;
        input.Add(Vector3f(0.0f, 0.0f, -10.0f), 1.0f);
        Matrix4x4f inverse = Matrix4x4f::identity;
        ParticleSystemGeomConstInputData constants;
        CalculateParticleGeomConstants(constants, Matrix4x4f::identity, inverse, WideCamera(), DataOfMode(mode), 1, 1, false);
        // One quad's worth of bytes with a recognisable filling: comparing the whole buffer
        // afterwards reveals a write to any part of it.
        std::vector<uint8_t> out(4 * sizeof(ParticleSystemVertex), 0xCD);
        DrawParticlesInternal(constants, DataOfMode(mode), Matrix4x4f::identity, inverse, input.particles, input.Temp(false), reinterpret_cast<ParticleSystemVertex*>(out.data()), 0, 1, mode);
        EXPECT_EQ(out, std::vector<uint8_t>(4 * sizeof(ParticleSystemVertex), 0xCD)) << mode;
    }
}

// ---- mesh particles ----

TEST(ParticleMeshGeometry, EachMeshTakesAnEqualShareOfTheRandomFactorFirstMatchWinning)
{
    // With n meshes, mesh k takes the factors above k / n up to and including (k + 1) / n. So 0.5
    // of 2 still belongs to mesh 0, and the next float above it, 0.50000006, to mesh 1. 0.34 of 3
    // lies just past 1/3 and gives mesh 1.
    const struct
    {
        float r;
        int meshes, expected;
    } rows[] = { { 0.0f, 2, 0 }, { 0.25f, 2, 0 }, { 0.5f, 2, 0 }, { 0.50000006f, 2, 1 }, { 1.0f, 2, 1 }, { 0.34f, 3, 1 }, { 0.9f, 4, 3 }, { 0.7f, 1, 0 } };
    for (const auto& row : rows)
        EXPECT_EQ(ParticleMeshForFactor(row.r, row.meshes), row.expected) << row.r << " of " << row.meshes;

    // The factor is the first draw of a generator seeded with the particle's seed plus
    // 0xBC524E5F, its low 23 bits times the float nearest 1/8388607.
    const uint32_t bits = 0x34000001;
    float scale;
    // Copying the bytes is the well-defined way to read an integer's bits as a float.
    memcpy(&scale, &bits, sizeof(scale));
    int seen[2] = {};
    for (uint32_t seed = 0; seed < 64; ++seed)
    {
        Rand random(seed + 0xBC524E5Fu);
        const float r = (float)(random.Get() & 0x7FFFFF) * scale;
        const int expected = r <= 0.5f ? 0 : 1;
        EXPECT_EQ(ChooseParticleMesh(seed, 2), expected) << seed;
        ++seen[expected];
    }
    // Both meshes must have turned up among the 64 seeds, or the comparisons above would have
    // tried just one outcome.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

namespace
{
// Adds a current camera to the renderer fixture, builders for systems that draw meshes, and a
// reader for the vertices they wrote.
class ParticleMeshTest : public ParticleRendererTest
{
protected:
    void SetUp() override
    {
        ParticleRendererTest::SetUp();
        camera = MakeCurrentCamera();
    }

    // A system drawing mesh at the origin of its transform, with count particles of size 1 at x
    // = 0, 1, 2, ...
    ParticleSystem* MakeMeshSystem(Mesh* mesh, int count)
    {
        ParticleSystem* system = MakeDrawnSystem("meshes");
        ParticleSystemRenderer* renderer = RendererOf(*system);
        renderer->GetData().m_RenderMode = kParticleRenderModeMesh;
        // The cache is rebuilt after the mesh is set, since rendering works from the cached
        // meshes.
        renderer->SetMesh(0, PPtr<Mesh>(mesh));
        renderer->UpdateCachedMesh();
        AddParticles(*system, count);
        return system;
    }

    // Three vertices with normals, tangents, one texture coordinate and, when given, colours.
    Mesh* MakeFullMesh(const std::vector<ColorRGBA32>& colors)
    {
        // The vertices are the unit points of the three axes, so a scale or turn can be read
        // straight off a copied position. Normals, tangents and texture coordinates are the same
        // for the three, so a test may check them at whichever vertex it likes.
        Mesh* mesh = MakeMesh("full", { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) }, { 0, 1, 2 }, kPrimitiveTriangles, colors);
        const Vector3f normals[3] = { Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0) };
        mesh->SetNormals(normals, 3);
        const Vector4f tangents[3] = { Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1) };
        mesh->SetTangents(tangents, 3);
        const Vector2f uvs[3] = { Vector2f(0.25f, 0.75f), Vector2f(0.25f, 0.75f), Vector2f(0.25f, 0.75f) };
        mesh->SetUv(0, uvs, 3);
        return mesh;
    }

    // The offset counts bytes from the start of the vertex, and the stride follows from the
    // channels that chunk was requested with. A chunk, vertex or offset starting beyond what was
    // drawn throws from at(), which fails the test.
    template<class T>
    T ReadVertexValue(size_t chunk, size_t vertex, size_t offset)
    {
        const std::vector<uint8_t>& bytes = Chunks().drawnVertices.at(chunk);
        const size_t stride = (size_t)VBO::GetDefaultVertexStride(Chunks().requests.at(chunk).channelMask);
        T value;
        // Copied rather than cast, as the byte buffer holds no objects of type T.
        memcpy(&value, &bytes.at(vertex * stride + offset), sizeof(T));
        return value;
    }

    // Kept so that a test can compare the device's view matrix with this camera's.
    Camera* camera = nullptr;
};
}

// A chunk ends at whichever limit comes first. The 23 particles split into 11 + 11 + 1 by indices,
// and the 13 into 6 + 6 + 1 by vertices; 16-bit indices could not reach the 70000 vertices of a
// seventh copy.
TEST_F(ParticleMeshTest, ChunksEndAtTheIndexAndVertexLimits)
{
    const struct
    {
        const char* name;
        int vertices, indices, particles;
        std::vector<unsigned int> chunkVertices, chunkIndices;
    } rows[] = {
        // Before the 11th particle the chunk holds 30000 indices, below the limit.
        { "1000 vertices and 3000 indices: 11 a chunk", 1000, 3000, 23, { 11000, 11000, 1000 }, { 33000, 33000, 3000 } },
        // A 7th would take the chunk to 70000 vertices.
        { "10000 vertices and 300 indices: 6 a chunk", 10000, 300, 13, { 60000, 60000, 10000 }, { 1800, 1800, 300 } },
    };
    for (const auto& row : rows)
    {
        // A fresh recorder, so that the counts below belong to this row alone.
        device.chunks = MemoryDynamicVBO();
        ParticleSystem* system = MakeMeshSystem(MakeSizedMesh(row.vertices, row.indices), row.particles);
        RendererOf(*system)->Render(0, channels);
        std::vector<unsigned int> vertices, indices;
        for (const MemoryDynamicVBO::ChunkRequest& request : Chunks().requests)
        {
            vertices.push_back(request.vertices);
            indices.push_back(request.indices);
            EXPECT_EQ(request.mode, DynamicVBO::kDrawIndexedTriangles) << row.name;
        }
        EXPECT_EQ(vertices, row.chunkVertices) << row.name;
        EXPECT_EQ(indices, row.chunkIndices) << row.name;
        // One draw per chunk, the last chunk with its single particle included.
        EXPECT_EQ(Chunks().draws, 3) << row.name;
        EXPECT_TRUE(Chunks().GuardIntact()) << row.name;
        // The last chunk's single particle, and in a full chunk the second copy's indices follow
        // the first copy's vertices.
        EXPECT_EQ(Chunks().released.back(), std::make_pair(row.chunkVertices.back(), row.chunkIndices.back())) << row.name;
    }
    // A mesh small enough to compare index by index: with 4 vertices a copy, the second copy's 6
    // indices are the first's plus 4.
    device.chunks = MemoryDynamicVBO();
    RendererOf(*MakeMeshSystem(MakeSizedMesh(4, 6), 2))->Render(0, channels);
    EXPECT_EQ(std::vector<uint16_t>(Chunks().indices.begin(), Chunks().indices.begin() + 12), (std::vector<uint16_t> { 0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 4, 5 }));
}

// The strides add up from 12 bytes of position, 4 of colour and 8 of texture coordinate, 24
// together. Normals add 12 and tangents another 16, which gives 36 and 52.
TEST_F(ParticleMeshTest, TheShadersChannelsChooseTheVertexLayout)
{
    const struct
    {
        const char* name;
        std::vector<ShaderChannel> read;
        unsigned int mask;
        int stride;
    } rows[] = {
        { "positions only", {}, 0xD, 24 },
        { "with normals", { kShaderChannelNormal }, 0xF, 36 },
        { "tangents bring normals along", { kShaderChannelTangent }, 0x2F, 52 },
    };
    for (const auto& row : rows)
    {
        device.chunks = MemoryDynamicVBO();
        // Set again for each row because the line above replaces the recorder, and ReadVertexValue
        // needs the drawn vertices.
        device.chunks.keepDrawnVertices = true;
        ChannelAssigns shader;
        shader.Bind(kShaderChannelVertex, kVertexCompVertex);
        for (ShaderChannel channel : row.read)
            shader.Bind(channel, channel == kShaderChannelNormal ? kVertexCompNormal : (VertexComponent)(kVertexCompTexCoord0 + 1));
        ParticleSystem* system = MakeMeshSystem(MakeFullMesh({}), 1);
        // A position with three different components and a size other than 1 make a missing move,
        // a missing scale or swapped axes visible.
        system->GetParticles().position[0] = Vector3f(5.0f, 6.0f, 7.0f);
        system->GetParticles().size[0] = 3.0f;
        RendererOf(*system)->Render(0, shader);
        ASSERT_EQ(Chunks().requests.size(), 1u) << row.name;
        EXPECT_EQ(Chunks().requests[0].channelMask, row.mask) << row.name;
        EXPECT_EQ(VBO::GetDefaultVertexStride(row.mask), row.stride) << row.name;
        // Size 3, unturned: vertex (1, 0, 0) lands 3 along x; the normal keeps its length.
        ExpectNear(ReadVertexValue<Vector3f>(0, 0, 0), Vector3f(8.0f, 6.0f, 7.0f), row.name);
        ExpectNear(ReadVertexValue<Vector3f>(0, 2, 0), Vector3f(5.0f, 6.0f, 10.0f), row.name);
        // The colour follows the position at 12, or the normal at 24 if the mask has the normal
        // bit. The texture coordinate comes 4 bytes after it and the tangent 12 bytes after it.
        const size_t colourAt = row.mask & 0x2 ? 24 : 12;
        if (row.mask & 0x2)
            ExpectNear(ReadVertexValue<Vector3f>(0, 0, 12), Vector3f(0.0f, 1.0f, 0.0f), row.name);
        const Vector2f uv = ReadVertexValue<Vector2f>(0, 1, colourAt + 4);
        EXPECT_EQ(uv.x, 0.25f) << row.name;
        EXPECT_EQ(uv.y, 0.75f) << row.name;
        if (row.mask & 0x20)
        {
            // The particle's size of 3 must not lengthen the tangent, and w, which carries a sign,
            // must come through unchanged.
            const Vector4f tangent = ReadVertexValue<Vector4f>(0, 0, colourAt + 12);
            EXPECT_EQ(tangent.x, 1.0f);
            EXPECT_EQ(tangent.w, -1.0f);
        }
    }
}

// A mesh colour byte m scales the particle's by (m + 1) / 256, rounded down. So 255 keeps the
// value exactly, and 128 turns 200 into 200 * 129 / 256 = 100 and 255 into 128. For 0 the factor
// is 1 / 256, which takes even 255 down to 0.
TEST_F(ParticleMeshTest, VertexColoursTintTheParticleColour)
{
    const struct
    {
        const char* name;
        std::vector<ColorRGBA32> meshColors;
        ColorRGBA32 expected;
    } rows[] = {
        { "no colours keep the particle's", {}, ColorRGBA32(200, 100, 50, 255) },
        { "white keeps it", std::vector<ColorRGBA32>(3, ColorRGBA32(255, 255, 255, 255)), ColorRGBA32(200, 100, 50, 255) },
        { "black gives 0", std::vector<ColorRGBA32>(3, ColorRGBA32(0, 0, 0, 0)), ColorRGBA32(0, 0, 0, 0) },
        { "128 scales by 129 / 256", std::vector<ColorRGBA32>(3, ColorRGBA32(128, 128, 128, 128)), ColorRGBA32(100, 50, 25, 128) },
    };
    for (const auto& row : rows)
    {
        device.chunks = MemoryDynamicVBO();
        device.chunks.keepDrawnVertices = true;
        ParticleSystem* system = MakeMeshSystem(MakeFullMesh(row.meshColors), 1);
        system->GetParticles().color[0] = ColorRGBA32(200, 100, 50, 255);
        RendererOf(*system)->Render(0, channels);
        // Offset 12 is where the colour lies in the layout without normals, right after the
        // position.
        for (size_t vertex = 0; vertex < 3; ++vertex)
            EXPECT_EQ(ReadVertexValue<ColorRGBA32>(0, vertex, 12), row.expected) << row.name;
    }
}

// The two particles share a quarter turn and differ in their axes, so the difference between their
// copies comes from the axis, apart from the second one's position at x = 1.
TEST_F(ParticleMeshTest, ParticlesTurnAboutTheirAxisOrAboutUpWithoutOne)
{
    ParticleSystem* system = MakeMeshSystem(MakeFullMesh({}), 2);
    // Comes before the axes are written below.
    system->SetUsesAxisOfRotation();
    ParticleSystemParticles& particles = system->GetParticles();
    particles.rotation[0] = particles.rotation[1] = 1.5707964f;
    // An axis of length 0 gives no direction to turn about, and up takes its place.
    particles.axisOfRotation[0] = Vector3f::zero;
    // The length of 2 checks that the axis counts as a direction: the turned vertex must still be
    // 1 from its particle.
    particles.axisOfRotation[1] = Vector3f(0.0f, 0.0f, 2.0f);
    RendererOf(*system)->Render(0, channels);
    // About up, x turns to -z; about z, x turns to y.
    ExpectNear(ReadVertexValue<Vector3f>(0, 0, 0), Vector3f(0.0f, 0.0f, -1.0f), "about up");
    // Vertex 3 is the first of the second copy, as the mesh has three vertices. (1, 0, 0) turns to
    // (0, 1, 0), and the particle's position adds 1 along x.
    ExpectNear(ReadVertexValue<Vector3f>(0, 3, 0), Vector3f(1.0f, 1.0f, 0.0f), "about z");
}

// The system's position reaches the device through the world matrix and not through the vertices.
// The transform's scale of 2 shows up in neither: the matrix keeps 1 on its diagonal and the
// vertex stays at (1, 0, 0).
TEST_F(ParticleMeshTest, MeshesDrawWithTheCameraViewAndTheSystemsMatrix)
{
    ParticleSystem* system = MakeMeshSystem(MakeFullMesh({}), 1);
    TransformOf(*system).SetLocalPosition(Vector3f(0.0f, 0.0f, 5.0f));
    TransformOf(*system).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    RendererOf(*system)->Render(0, channels);
    EXPECT_EQ(Matrix4x4f(device.GetWorldMatrix()).GetPosition(), Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(Matrix4x4f(device.GetWorldMatrix()).Get(0, 0), 1.0f) << "without the scale";
    // Mesh copies are not in view space, unlike the quads, so the device has to hold the camera's
    // view while they are drawn.
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetViewMatrix()), camera->GetWorldToCameraMatrix()));
    // The copies stay in the system's space.
    ExpectNear(ReadVertexValue<Vector3f>(0, 0, 0), Vector3f(1.0f, 0.0f, 0.0f), "local");
}

// The second mesh is still alive when the first is deleted, yet nothing may be drawn from the
// outdated cache.
TEST_F(ParticleMeshTest, ADeletedFirstMeshStopsMeshParticlesUntilTheCacheIsRebuilt)
{
    Mesh* first = MakeFullMesh({});
    Mesh* second = MakeFullMesh({});
    ParticleSystem* system = MakeMeshSystem(first, 3);
    ParticleSystemRenderer* renderer = RendererOf(*system);
    renderer->SetMesh(1, PPtr<Mesh>(second));
    renderer->UpdateCachedMesh();
    // The pointer first dangles from here on and must not be used again.
    DestroySingleObject(first);
    renderer->Render(0, channels);
    // Not even a chunk is requested, so the renderer has to give up before it starts to write
    // vertices.
    EXPECT_TRUE(Chunks().requests.empty());
    renderer->UpdateCachedMesh();
    renderer->Render(0, channels);
    // After the rebuild the three particles fit into one chunk, hence one draw.
    EXPECT_EQ(Chunks().draws, 1);
}

// These 23 particles would need three chunks. The first is granted and drawn, the second refused,
// and the third must not be asked for.
TEST_F(ParticleMeshTest, ARefusedChunkEndsTheDrawing)
{
    device.chunks.grantedBeforeRefusing = 1;
    RendererOf(*MakeMeshSystem(MakeSizedMesh(1000, 3000), 23))->Render(0, channels);
    // The refused request is recorded as well, which makes two requests against one draw.
    EXPECT_EQ(Chunks().requests.size(), 2u);
    EXPECT_EQ(Chunks().draws, 1);
}
