// Camera utilities: viewport rounding (the position rounds to the nearest pixel and the size
// reaches the rounded far edge), flipping for top-down windows, the frustum planes of a matrix,
// the scoped device matrices and the pixel matrices with their half-texel offsets.
#include "Runtime/Camera/CameraUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Framework/RecordingGfxDevice.h"

// Checks viewport rounding, screen-rect flipping, frustum plane extraction, scoped matrix
// restoring and pixel matrices against values worked out by hand. The rounding test needs no
// device; the others run in a fixture that fixes the window at 320 by 240, which the flipped rows
// and the pixel projection depend on. Recording devices stand in for the graphics device, and
// small subclasses switch on the texture-coordinate or half-texel convention under test. Where the
// tested code takes no device argument, the test first makes its local device current through
// SetGfxDevice.
TEST(CameraUtil, RectfToViewportRoundsPositionAndFarEdge)
{
    const struct
    {
        const char* name;
        Rectf rect;
        int viewport[4];
    } cases[] = {
        { "half-pixel origin rounds up to 0", Rectf(-0.5f, -0.5f, 1.0f, 1.0f), { 0, 0, 1, 1 } },
        // Far edges 11.6 and 5.6 round to 12 and 6; rounding the origin first would give width 10.
        { "fractional origin and size", Rectf(1.4f, 2.6f, 10.2f, 3.0f), { 1, 3, 11, 3 } },
        { "whole pixels unchanged", Rectf(2.0f, 3.0f, 40.0f, 30.0f), { 2, 3, 40, 30 } },
    };
    for (const auto& row : cases)
    {
        // No row expects -1, so a component that RectfToViewport leaves unwritten fails its check.
        int viewport[4] = { -1, -1, -1, -1 };
        RectfToViewport(row.rect, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], row.viewport[i]) << row.name << ", component " << i;
    }
}

namespace
{
// A device whose window origin is at the top and that samples with half-texel offsets.
class TopDownRecordingDevice : public RecordingGfxDevice
{
public:
    TopDownRecordingDevice() { m_UsesHalfTexelOffset = true; }
};

class BottomUpDevice : public RecordingGfxDevice
{
public:
    BottomUpDevice() { m_UsesOpenGLTextureCoords = true; }
};

// Gives each test a known 320 by 240 screen and window, and puts the previous window rect back
// afterwards.
class CameraUtilDevice : public testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(320, 240, false, 0);
        // Read before the next line overwrites it, because TearDown restores from this copy.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 240.0f));
    }
    void TearDown() override
    {
        // Tests make a device on their own stack current, and it is already destroyed when
        // TearDown runs, so the global pointer is cleared before anything else is undone.
        SetGfxDevice(nullptr);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        ReleaseScreenManager();
    }

    Rectf m_SavedWindow;
};

// Wraps the raw floats that the device getters return, so they can be compared approximately or
// read by row and column.
Matrix4x4f MatrixOf(const float* values)
{
    return Matrix4x4f(values);
}
}

// A flip measures y from the other edge of the 240 pixel window: 240 - 20 - 50 = 170. In the last
// row 240 - 200 - 100 = -60, so y is cut to 0 and the height shrinks from 100 to 40.
TEST_F(CameraUtilDevice, OnlyTopDownWindowsAreFlipped)
{
    const struct
    {
        const char* name;
        bool openGLCoords;
        bool invertProjection;
        int in[4];
        int out[4];
    } cases[] = {
        { "OpenGL never flips", true, false, { 10, 20, 100, 50 }, { 10, 20, 100, 50 } },
        { "top-down flips within the screen", false, false, { 10, 20, 100, 50 }, { 10, 170, 100, 50 } },
        { "inverted projection flips", true, true, { 10, 20, 100, 50 }, { 10, 170, 100, 50 } },
        { "cut where it passes the top", false, false, { 0, 200, 10, 100 }, { 0, 0, 10, 40 } },
    };
    for (const auto& row : cases)
    {
        RecordingGfxDevice device;
        device.SetInvertProjectionMatrix(row.invertProjection);
        BottomUpDevice glDevice;
        glDevice.SetInvertProjectionMatrix(row.invertProjection);
        // Both casts give the conditional one common type, so the reference binds to the chosen
        // device itself.
        const GfxDevice& used = row.openGLCoords ? (const GfxDevice&)glDevice : (const GfxDevice&)device;
        // The flip rewrites its argument in place, so it works on a copy of the constant row.
        int viewport[4] = { row.in[0], row.in[1], row.in[2], row.in[3] };
        FlipScreenRectIfNeeded(used, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], row.out[i]) << row.name << ", component " << i;
    }
}

TEST_F(CameraUtilDevice, ProjectionPlanesPointInwardsInOrder)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    // Left, right, bottom, top, near, far of a 90 degree frustum down -z.
    const float s = std::sqrt(0.5f);
    const Vector3f normals[6] = { Vector3f(s, 0, -s), Vector3f(-s, 0, -s), Vector3f(0, s, -s), Vector3f(0, -s, -s), Vector3f(0, 0, -1), Vector3f(0, 0, 1) };
    // Distances are the d of dot(normal, p) + d, positive inside. The near plane gives -z - 1,
    // which is 0 at z = -1; the far plane gives z + 10, which is 0 at z = -10.
    const float distances[6] = { 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 10.0f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(CompareApproximately(planes[i].normal, normals[i], 1e-5f)) << "plane " << i;
        EXPECT_NEAR(planes[i].d, distances[i], 1e-4f) << "plane " << i;
        // The point lies inside the frustum, 4 from the near plane, 5 from the far plane and about
        // 3.54 from each side, so a normal facing outwards would turn its distance negative.
        EXPECT_GT(planes[i].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -5.0f)), 0.0f) << "plane " << i;
    }
    Plane nearPlane;
    ExtractProjectionNearPlane(projection, nearPlane);
    EXPECT_NEAR(nearPlane.d, -1.0f, 1e-4f);
}

TEST_F(CameraUtilDevice, MatrixStateRestoresAllThreeAndRepublishesTheClipPlanes)
{
    RecordingGfxDevice device;
    // The scoped states below take no device, so this one has to be current before they are
    // constructed.
    SetGfxDevice(&device);
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 50.0f);
    device.SetWorldMatrix(world.GetPtr());
    device.SetViewMatrix(view.GetPtr());
    device.SetProjectionMatrix(projection);
    {
        DeviceMVPMatricesState saved;
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetProjectionMatrix(Matrix4x4f::identity);
        // Cleared as the last statement of the scope, so the trace holds just the calls made by
        // the destructor of saved.
        device.trace.clear();
    }
    EXPECT_EQ(device.trace, (std::vector<std::string>{ "SetViewMatrix", "SetWorldMatrix", "SetProjectionMatrix" }));
    EXPECT_TRUE(CompareApproximately(MatrixOf(device.GetWorldMatrix()), world));
    EXPECT_TRUE(CompareApproximately(MatrixOf(device.GetViewMatrix()), view));
    EXPECT_TRUE(CompareApproximately(MatrixOf(device.GetProjectionMatrix()), projection));
    // The far plane of the restored view: 50 ahead of the camera at z = 5, so at z = -45.
    const Vector4f farPlane = device.GetBuiltinParamValues().GetVectorParam((BuiltinShaderVectorParam)(kShaderVecCameraWorldClipPlanes0 + 5));
    EXPECT_NEAR(farPlane.z, 1.0f, 1e-4f);
    // With normal z of 1, the plane z + w = 0 lies at z = -45 when w is 45. The identity matrices
    // set inside the scope would not give this, so the planes were published again on restore.
    EXPECT_NEAR(farPlane.w, 45.0f, 1e-2f);

    {
        DeviceViewProjMatricesState saved;
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.trace.clear();
    }
    // This state leaves the world matrix alone, so no SetWorldMatrix appears.
    EXPECT_EQ(device.trace, (std::vector<std::string>{ "SetViewMatrix", "SetProjectionMatrix" }));
}

TEST_F(CameraUtilDevice, PixelMatricesShiftByHalfTexelsOnlyWhereTheDeviceSamplesSo)
{
    BottomUpDevice glDevice;
    SetGfxDevice(&glDevice);
    // Starting at 1 shows that zeros are really written when the device has no half-texel offset.
    float x = 1.0f, y = 1.0f;
    GetHalfTexelOffsets(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    SetupPixelCorrectCoordinates();
    int viewport[4];
    glDevice.GetViewport(viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    Matrix4x4f expected;
    expected.SetOrtho(0.0f, 320.0f, 0.0f, 240.0f, -1.0f, 100.0f);
    EXPECT_TRUE(CompareApproximately(MatrixOf(glDevice.GetProjectionMatrix()), expected));

    TopDownRecordingDevice device;
    SetGfxDevice(&device);
    GetHalfTexelOffsets(x, y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.5f) << "into the window";
    LoadPixelMatrix(Rectf(0.0f, 0.0f, 100.0f, 50.0f), device, true, false);
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(0.0f, 0.0f, 100.0f, 50.0f), pixel);
    const Matrix4x4f loaded = MatrixOf(device.GetProjectionMatrix());
    // Subtracting half the x scale from the translation maps x to where the plain matrix puts x -
    // 0.5; the y line below maps y to where it puts y + 0.5.
    EXPECT_NEAR(loaded.Get(0, 3), pixel.Get(0, 3) - 0.5f * pixel.Get(0, 0), 1e-6f);
    EXPECT_NEAR(loaded.Get(1, 3), pixel.Get(1, 3) + 0.5f * pixel.Get(1, 1), 1e-6f);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, 100.0f, 50.0f), device, true, true);
    EXPECT_NEAR(MatrixOf(device.GetProjectionMatrix()).Get(1, 3), pixel.Get(1, 3) - 0.5f * pixel.Get(1, 1), 1e-6f) << "flipped offset";

    // The full-screen matrix spans 0 to 1, so its half-texel shift depends on this viewport: 0.5 /
    // 200 = 0.0025 in x and 0.5 / 100 = 0.005 in y.
    device.SetViewport(0, 0, 200, 100);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
    Matrix4x4f fullScreen;
    fullScreen.SetOrtho(0.5f / 200.0f, 1.0f + 0.5f / 200.0f, -0.5f / 100.0f, 1.0f - 0.5f / 100.0f, -1.0f, 100.0f);
    EXPECT_TRUE(CompareApproximately(MatrixOf(device.GetProjectionMatrix()), fullScreen, 1e-5f));
    // Passing true leaves the shift out, so the bounds are exactly 0 to 1 even on this device.
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, true);
    fullScreen.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    EXPECT_TRUE(CompareApproximately(MatrixOf(device.GetProjectionMatrix()), fullScreen, 1e-5f));
}
