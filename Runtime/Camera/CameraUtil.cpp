// Viewports, pixel matrices, point projection and frustum planes around the camera, and the
// scoped device matrices. The device is read through GetGfxDevice, the window through the render
// manager and the screen height through the screen manager.
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Full 4-component product of a column-major matrix and (point, 1).
Vector4f TransformHomogeneous(const Matrix4x4f& m, const Vector3f& p)
{
    // The w row is kept rather than divided away, because CameraProject and CameraUnProject must
    // test it for near zero before they divide.
    return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
        m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
}

// The camera looks down -z of its camera-to-world matrix.
Vector3f CameraForward(const Matrix4x4f& cameraToWorld)
{
    // Nothing here normalises the axis, so depths measured along it are true distances only when
    // the matrix has a z axis of unit length.
    return -cameraToWorld.GetAxisZ();
}

// Row r of the matrix plus (sign 1) or minus (sign -1) row 3, as a plane with a unit normal.
Plane PlaneFromRows(const Matrix4x4f& m, int row, float sign)
{
    // A point is inside the clip volume when -w <= x <= w, so w + x >= 0 and w - x >= 0 for each
    // axis. Each inequality is a plane whose coefficients are row 3 plus or minus the axis row,
    // which is why the normals point inwards.
    Plane plane(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1), m.Get(3, 2) + sign * m.Get(row, 2), m.Get(3, 3) + sign * m.Get(row, 3));
    const float length = Magnitude(plane.normal);
    // A degenerate matrix can give a zero normal; it is returned unscaled instead of being divided
    // by zero.
    if (length > 0.0f)
    {
        // The distance term takes the same divisor as the normal, so the plane itself does not
        // move: normal (0, 0, 2) with d 6 becomes (0, 0, 1) with d 3.
        plane.normal = plane.normal / length;
        plane.d /= length;
    }
    return plane;
}
}

void RectfToViewport(const Rectf& rect, int viewport[4])
{
    // The floor keeps rounding consistent below zero: -0.7 becomes -1, where a bare cast of -0.2
    // would give 0.
    viewport[0] = (int)std::floor(rect.x + 0.5f);
    viewport[1] = (int)std::floor(rect.y + 0.5f);
    // Rounding the far edge instead of the width lets adjoining rectangles meet without a gap.
    // With x 10.4 and width 5.3 the start is 10, the edge 15.7 rounds to 16 and the width is 6; a
    // neighbour starting at 15.7 also begins at 16.
    viewport[2] = (int)(rect.x + rect.width + 0.5f) - viewport[0];
    viewport[3] = (int)(rect.y + rect.height + 0.5f) - viewport[1];
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4])
{
    if ((device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix()) || device.GetActiveRenderTexture() != nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    const int screenHeight = screen != nullptr ? screen->GetHeight() : 0;
    // On a screen 600 high, y 100 with height 200 flips to y 300. A rectangle reaching past the
    // top, such as y 500 with height 200, would give -100 and is clamped to 0.
    const int flippedY = std::max(0, screenHeight - viewport[1] - viewport[3]);
    // This must run before y is overwritten, as it needs the unflipped value. It leaves an
    // unclamped height alone (600 - 100 - 300 = 200) and trims the clamped one to 100.
    viewport[3] = screenHeight - viewport[1] - flippedY;
    viewport[1] = flippedY;
}

void SetGLViewport(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    viewport[0] = (int)std::floor(rect.x + 0.5f);
    viewport[1] = (int)std::floor(rect.y + 0.5f);
    viewport[2] = (int)(rect.width + 0.5f);
    viewport[3] = (int)(rect.height + 0.5f);
    // The flip edits the integer pixels in place, so it has to come after the conversion and
    // before the device receives them.
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void SetupPixelCorrectCoordinates()
{
    GfxDevice& device = GetGfxDevice();
    const Rectf window = GetRenderManager().GetWindowRect();
    int viewport[4];
    RectfToViewport(window, viewport);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    Matrix4x4f projection;
    // The projection uses the unflipped window rectangle; only the viewport is flipped, so drawing
    // coordinates keep their origin at the bottom left.
    projection.SetOrtho(window.x, window.x + window.width, window.y, window.y + window.height, -1.0f, 100.0f);
    ApplyTexelOffsetsToPixelMatrix(false, projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix)
{
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void GetHalfTexelOffsets(float& outX, float& outY)
{
    // Both outputs are set before the early return, so callers can use them without checking the
    // device.
    outX = 0.0f;
    outY = 0.0f;
    const GfxDevice& device = GetGfxDevice();
    if (!device.UsesHalfTexelOffset())
        return;
    outX = 0.5f;
    outY = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
}

void ApplyTexelOffsetsToPixelMatrix(bool flipOffset, Matrix4x4f& matrix)
{
    float offsetX, offsetY;
    GetHalfTexelOffsets(offsetX, offsetY);
    if (flipOffset)
        offsetY = -offsetY;
    // In a pixel matrix the diagonal holds clip units per pixel, so the product is the offset in
    // clip space: at width 800 it is 0.5 * 0.0025 = 0.00125. This relies on an orthographic matrix
    // without rotation, and a second call would shift it again.
    matrix.Get(0, 3) -= offsetX * matrix.Get(0, 0);
    matrix.Get(1, 3) -= offsetY * matrix.Get(1, 1);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipOffset)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    // The offsets come from the device GetGfxDevice returns, not from the parameter, so the two
    // should be the same device. The render target must already be active, since it decides the
    // sign of y.
    ApplyTexelOffsetsToPixelMatrix(flipOffset, matrix);
    device.SetProjectionMatrix(matrix);
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset)
{
    GfxDevice& device = GetGfxDevice();
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (device.UsesHalfTexelOffset() && !noTexelOffset)
    {
        int viewport[4];
        // One unit spans the whole viewport here, so half a pixel is 0.5 / 800 = 0.000625 at width
        // 800. The viewport must therefore be set before this call; a zero size gives no offset.
        device.GetViewport(viewport);
        const float sign = device.GetActiveRenderTexture() != nullptr ? 1.0f : -1.0f;
        offsetX = viewport[2] != 0 ? 0.5f / (float)viewport[2] : 0.0f;
        offsetY = viewport[3] != 0 ? sign * 0.5f / (float)viewport[3] : 0.0f;
    }
    Matrix4x4f matrix;
    // Moving the bounds up by the offset moves the drawn content down by it, the same direction as
    // the subtraction in ApplyTexelOffsetsToPixelMatrix.
    matrix.SetOrtho(offsetX, offsetX + 1.0f, offsetY, offsetY + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const int viewport[4], Vector3f& outPoint)
{
    const Vector4f clip = TransformHomogeneous(worldToClip, point);
    if (std::fabs(clip.w) <= 1.0e-7f)
    {
        outPoint = Vector3f::zero;
        return false;
    }
    const float invW = 1.0f / clip.w;
    // Maps -1..1 onto the viewport: clip x 1 with w 2 gives 0.5, which in a viewport from 0 with
    // width 800 is pixel 600.
    outPoint.x = (float)viewport[0] + (float)viewport[2] * (clip.x * invW + 1.0f) * 0.5f;
    outPoint.y = (float)viewport[1] + (float)viewport[3] * (clip.y * invW + 1.0f) * 0.5f;
    // Depth is measured along the view direction, not taken from clip z, so CameraUnProject can
    // accept it directly. A point behind the camera still returns true, with a negative z, so
    // callers must check the sign.
    outPoint.z = Dot(point - cameraToWorld.GetPosition(), CameraForward(cameraToWorld));
    return true;
}

bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const int viewport[4], Vector3f& outPoint)
{
    // Reverses the viewport mapping: pixel 600 of 800 gives 0.5. The depth 0.95 only picks some
    // point under the pixel; the requested depth is applied further down. The viewport's width and
    // height are divisors and must not be zero.
    const Vector3f deviceCoords((point.x - (float)viewport[0]) * 2.0f / (float)viewport[2] - 1.0f,
        (point.y - (float)viewport[1]) * 2.0f / (float)viewport[3] - 1.0f, 0.95f);
    const Vector4f transformed = TransformHomogeneous(clipToWorld, deviceCoords);
    if (std::fabs(transformed.w) <= 1.0e-7f)
    {
        outPoint = Vector3f::zero;
        return false;
    }
    const Vector3f onPlane = Vector3f(transformed.x, transformed.y, transformed.z) / transformed.w;
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f forward = CameraForward(cameraToWorld);
    const Vector3f offset = onPlane - cameraPosition;
    // Depth of the picked point, used to reach the requested one. If it is 4 and point.z is 10,
    // the perspective branch scales the offset by 2.5, while the orthographic branch moves 6
    // further along the view direction.
    const float distance = Dot(offset, forward);
    if (std::fabs(distance) < 1.0e-6f)
    {
        outPoint = Vector3f::zero;
        return false;
    }
    // An orthographic projection keeps the screen position at every depth; a perspective one
    // scales it along the line through the camera.
    if (clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f && clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f)
        outPoint = onPlane + forward * (point.z - distance);
    else
        outPoint = cameraPosition + offset * (point.z / distance);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Each axis fills two neighbouring slots, the plus plane first, so x takes 0 and 1, y
        // takes 2 and 3, and z takes 4 and 5.
        planes[axis * 2] = PlaneFromRows(matrix, axis, 1.0f);
        planes[axis * 2 + 1] = PlaneFromRows(matrix, axis, -1.0f);
    }
}

void ExtractProjectionNearPlane(const Matrix4x4f& matrix, Plane& plane)
{
    // Gives the same plane as slot 4 of ExtractProjectionPlanes without working out the other
    // five.
    plane = PlaneFromRows(matrix, 2, 1.0f);
}

void SetClippingPlaneShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f projection(device.GetDeviceProjectionMatrix());
    const Matrix4x4f view(device.GetViewMatrix());
    Matrix4x4f viewProjection;
    // Leaving the world matrix out of the product is what puts the planes in world space.
    MultiplyMatrices4x4(&projection, &view, &viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The cast relies on the six plane parameters having consecutive enum values. Each vector
    // carries the normal in xyz and the distance in w.
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecCameraWorldClipPlanes0 + i), Vector4f(planes[i].normal, planes[i].d));
}

DeviceMVPMatricesState::DeviceMVPMatricesState()
{
    const GfxDevice& device = GetGfxDevice();
    // The members hold copies, so later changes to the device inside the scope do not reach them.
    m_World = Matrix4x4f(device.GetWorldMatrix());
    m_View = Matrix4x4f(device.GetViewMatrix());
    m_Projection = Matrix4x4f(device.GetProjectionMatrix());
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View.GetPtr());
    device.SetWorldMatrix(m_World.GetPtr());
    device.SetProjectionMatrix(m_Projection);
    // Has to come last, because the planes are computed from the view and projection the device
    // holds at that moment.
    SetClippingPlaneShaderProps();
}

DeviceViewProjMatricesState::DeviceViewProjMatricesState()
{
    const GfxDevice& device = GetGfxDevice();
    // The world matrix is not saved, so one set inside the scope stays on the device afterwards.
    m_View = Matrix4x4f(device.GetViewMatrix());
    m_Projection = Matrix4x4f(device.GetProjectionMatrix());
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View.GetPtr());
    device.SetProjectionMatrix(m_Projection);
    // Shaders would otherwise keep the planes published for the matrices used inside the scope.
    SetClippingPlaneShaderProps();
}
