// Camera utilities every rendering pass uses: device viewports from pixel rectangles (rounded,
// flipped for devices whose window origin is at the top), pixel-exact orthographic matrices,
// projecting points to the screen and back, the frustum planes of a matrix, and scoped save and
// restore of the device's matrices. They read the device and hold no state of their own.
#pragma once

#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;
class Plane;
class Rectf;
class Vector3f;

// Position rounded to the nearest pixel; the size is what reaches the rounded far edge.
void RectfToViewport(const Rectf& rect, int viewport[4]);
// Flips the rectangle vertically unless the device draws with OpenGL's bottom-up coordinates
// (and does not invert its projection) or a render texture is active.
void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4]);
// The rectangle, rounded and flipped as needed, as the device's viewport.
void SetGLViewport(const Rectf& rect);
// Viewport over the game window, an orthographic projection of its pixels (origin bottom-left,
// one unit per pixel) and an identity view matrix, for overlays drawn in window pixels.
void SetupPixelCorrectCoordinates();

// Orthographic over the rectangle, near -1 and far 100.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix);
// The pixel matrix shifted by the half-texel offsets (y negated with flipOffset) as the device's
// projection; with setIdentityView also an identity view matrix.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipOffset);
void ApplyTexelOffsetsToPixelMatrix(bool flipOffset, Matrix4x4f& matrix);
// (0, 0) unless the device samples with half-texel offsets; then x is 0.5 and y is 0.5 into a
// render texture and -0.5 into the window.
void GetHalfTexelOffsets(float& outX, float& outY);
// Orthographic over 0..1 on both axes with the given planes, identity view.
void LoadFullScreenOrthoMatrix(float nearPlane = -1.0f, float farPlane = 100.0f, bool noTexelOffset = false);

// World point to screen pixels of the viewport; z is the distance in front of the camera. False
// with (0, 0, 0) when the point lies on the camera plane of a perspective projection.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const int viewport[4], Vector3f& outPoint);
// Screen pixels with z as the distance in front of the camera, back to a world point. False
// with (0, 0, 0) when the matrices cannot map the point.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const int viewport[4], Vector3f& outPoint);

// The six planes of a projection in the order left, right, bottom, top, near, far, with unit
// normals pointing inwards; from a world-to-clip matrix they are in world space.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
void ExtractProjectionNearPlane(const Matrix4x4f& matrix, Plane& plane);
// Publishes the world-space planes of the device's current view and projection to shaders.
void SetClippingPlaneShaderProps();

// Saves the device's world, view and projection matrices and puts them back when it goes out
// of scope, republishing the clipping planes.
class DeviceMVPMatricesState
{
public:
    DeviceMVPMatricesState();
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjMatricesState
{
public:
    DeviceViewProjMatricesState();
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
