// Camera's registration and life cycle, settings and their dirty flags, the lazily computed
// matrices, its pixel rectangles and render target, point and ray conversions, and the image
// filter chain.
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null when the camera hangs on no game object, so the code here that uses the result tests it
// first and falls back to the origin, to a view with no transform, or to copying no transform.
Transform* CameraTransform(const Camera& camera)
{
    Korva::GameObject* gameObject = camera.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// InitializeClass registers this plain function for kTransformChanged. It turns the untyped
// receiver back into a Camera, and the message's number and data are not needed.
void CameraTransformChanged(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Camera>(receiver).TransformChanged();
}

// A null surface stands for the back buffer's own.
RenderSurfaceBase* BufferSurface(const ScriptingRenderBuffer& buffer, bool color)
{
    // Without a graphics device there is no back buffer to ask for, so a null surface stays null,
    // and SameSize has to accept null on either side.
    if (buffer.surface != nullptr || !IsGfxDevice())
        return buffer.surface;
    GfxDevice& device = GetGfxDevice();
    return color ? device.GetBackBufferColorSurface() : device.GetBackBufferDepthSurface();
}

// A null surface counts as 0 by 0: two nulls match, while a null against a 256 by 256 surface does
// not. This lets the size checks in SetTargetBuffersScript run without a graphics device.
bool SameSize(const RenderSurfaceBase* a, const RenderSurfaceBase* b)
{
    const int widthA = a != nullptr ? a->width : 0;
    const int heightA = a != nullptr ? a->height : 0;
    const int widthB = b != nullptr ? b->width : 0;
    const int heightB = b != nullptr ? b->height : 0;
    return widthA == widthB && heightA == heightB;
}
}

// The viewport rectangle starts with no size, and IsValidToRender refuses a width or height that
// small, so a new camera cannot render until Reset, a load or a setter gives it a real rectangle.
// The implicit and dirty flags all start true, so the first call of each matrix getter computes
// its matrix.
Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_RenderLoop(nullptr)
    , m_TargetColorBufferCount(1)
    , m_TargetBuffersOriginatingRT(nullptr)
    , m_DepthTexture(nullptr)
    , m_DepthNormalsTexture(nullptr)
    , m_CurrentTargetTexture(nullptr)
    , m_ClearFlags(kSkybox)
    , m_BackGroundColor(0.0f, 0.0f, 0.0f, 0.0f)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_CullingMask(0xFFFFFFFFu)
    , m_EventMask(0xFFFFFFFFu)
    , m_Depth(0.0f)
    , m_Velocity(Vector3f::zero)
    , m_LastPosition(Vector3f::zero)
    , m_OrthographicSize(5.0f)
    , m_FieldOfView(60.0f)
    , m_NearClip(0.3f)
    , m_FarClip(1000.0f)
    , m_RenderingPath(kRenderPathUsePlayerSettings)
    , m_Aspect(1.0f)
    , m_SortMode(kSortDefault)
    , m_CurrentTargetFace(-1)
    , m_DepthTextureMode(0)
    , m_DirtyWorldToCameraMatrix(true)
    , m_DirtyProjectionMatrix(true)
    , m_DirtyWorldToClipMatrix(true)
    , m_ImplicitWorldToCameraMatrix(true)
    , m_ImplicitProjectionMatrix(true)
    , m_ImplicitAspect(true)
    , m_Orthographic(false)
    , m_OcclusionCulling(true)
    , m_LayerCullSpherical(false)
    , m_HDR(false)
    , m_UsingHDR(false)
    , m_IsRendering(false)
    , m_ClearStencilAfterLightingPass(false)
{
    // These identities only fill the caches; the dirty flags set above make the getters replace
    // them before anyone reads them.
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    std::fill(m_LayerCullDistances, m_LayerCullDistances + kNumLayers, 0.0f);
    m_RenderLoop = CreateRenderLoop(*this);
    // GetTargetSize and GetCameraRect treat a null colour surface like the back buffer, so a
    // camera whose handles hold no surface still measures itself against the window.
    if (IsGfxDevice())
    {
        m_TargetColorBuffer[0] = RenderSurfaceHandle(GetGfxDevice().GetBackBufferColorSurface());
        m_TargetDepthBuffer = RenderSurfaceHandle(GetGfxDevice().GetBackBufferDepthSurface());
    }
}

Camera::~Camera()
{
    // The depth textures are borrowed from the render buffer pool, so they are handed back and not
    // deleted. The pool pointer is tested because the pool may not exist when the camera goes.
    DeleteRenderLoop(m_RenderLoop);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        if (m_DepthTexture != nullptr)
            pool->ReleaseTempBuffer(m_DepthTexture);
        if (m_DepthNormalsTexture != nullptr)
            pool->ReleaseTempBuffer(m_DepthNormalsTexture);
    }
}

// Restores the listed settings only. The culling mask, the targets and the implicit flags keep
// their values, so a matrix given through SetProjectionMatrix outlasts a Reset: the getter
// recomputes only when the matrix is both dirty and implicit.
void Camera::Reset()
{
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    // AwakeFromLoad falls back to this same colour, so the two places have to change together.
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_SortMode = kSortDefault;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kSkybox;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, (int)kRenderPathUsePlayerSettings, (int)kRenderPathPrePass);
    // Only a perspective camera needs a near plane in front of it; an orthographic one may have it
    // at zero or behind. The near plane is settled first because the far limit is derived from it:
    // a perspective camera with near 0 and far 0 ends with 0.01 and 0.02.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Any of these would make NaN of the camera's matrices, its clear colour or its place among
    // the cameras sorted by depth.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // The last argument of each call is the value Reset gives the same field. CheckConsistency
        // cannot do this work for NaN, since its comparisons are false for NaN and leave it in
        // place.
        CheckStoredFinite(*this, "m_BackGroundColor", m_BackGroundColor, ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f));
        CheckStoredFinite(*this, "m_NormalizedViewPortRect.x", m_NormalizedViewPortRect.x, 0.0f);
        CheckStoredFinite(*this, "m_NormalizedViewPortRect.y", m_NormalizedViewPortRect.y, 0.0f);
        CheckStoredFinite(*this, "m_NormalizedViewPortRect.width", m_NormalizedViewPortRect.width, 1.0f);
        CheckStoredFinite(*this, "m_NormalizedViewPortRect.height", m_NormalizedViewPortRect.height, 1.0f);
        CheckStoredFinite(*this, "near clip plane", m_NearClip, 0.3f);
        CheckStoredFinite(*this, "far clip plane", m_FarClip, 1000.0f);
        CheckStoredFinite(*this, "field of view", m_FieldOfView, 60.0f);
        CheckStoredFinite(*this, "orthographic size", m_OrthographicSize, 5.0f);
        CheckStoredFinite(*this, "m_Depth", m_Depth, 0.0f);
    }
    Super::AwakeFromLoad(mode);
    // A camera changed in place (not freshly loaded) takes its new depth or target only by
    // joining the render manager's lists again.
    if ((mode & kAwakeLoadedFromDisk) == 0 && IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
    // Loading writes the fields without going through the setters, so no dirty flag has been
    // raised for them. All three matrices are marked here, and an implicit aspect is worked out
    // again because the viewport rectangle or the target may be new.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        DisplayHDRWarnings();
}

// The last position is set to the present one and the velocity to zero, so time spent outside the
// manager does not show up as motion. SetDepth and AwakeFromLoad also come through here when they
// rejoin the lists, which clears the velocity as well.
void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f::zero;
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

// The projection does not depend on the transform and stays cached; the clip matrix is a product
// that includes the view, so it goes stale too. While an explicit view matrix is set, the first
// flag has no effect on what GetWorldToCameraMatrix returns.
void Camera::TransformChanged()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Takes over the other camera's pose, layer, settings, targets and cached matrices. The render
// loop and the two pooled depth textures are left alone: the destructor deletes or releases them,
// so sharing them would free them twice. The transform is set before the fields, so any dirty
// flags raised by moving it are replaced by the copied ones.
void Camera::CopyFrom(const Camera& other)
{
    Transform* transform = CameraTransform(*this);
    const Transform* otherTransform = CameraTransform(other);
    if (transform != nullptr && otherTransform != nullptr)
    {
        // The scale is copied as local but position and rotation as world values, so under parents
        // with different scales the two objects can still differ in world scale.
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetPosition(otherTransform->GetPosition());
        transform->SetRotation(Normalize(otherTransform->GetRotation()));
    }
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const Korva::GameObject* otherGameObject = other.GetGameObjectPtr();
    if (gameObject != nullptr && otherGameObject != nullptr)
        gameObject->SetLayer(otherGameObject->GetLayer());

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // Each cached matrix travels with its dirty flag. A clean flag copied without its matrix would
    // make the getter return this camera's old one.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    // The whole array is copied, not just the slots in use, so no handle of an earlier target
    // stays behind past the count.
    std::copy(other.m_TargetColorBuffer, other.m_TargetColorBuffer + kMaxTargetColorBuffers, m_TargetColorBuffer);
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetBuffersOriginatingRT = other.m_TargetBuffersOriginatingRT;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(other.m_LayerCullDistances, other.m_LayerCullDistances + kNumLayers, m_LayerCullDistances);
    m_SortMode = other.m_SortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
}

// Settings.

void Camera::MarkProjectionDirty()
{
    // For setters of values that GetImplicitProjectionMatrix reads. The clip matrix is built from
    // the projection, so marking the projection alone would leave GetWorldToClipMatrix returning
    // the old product.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    MarkProjectionDirty();
}

// The value is stored without the limits that CheckConsistency applies. If it reaches the far
// plane, or is not above zero for a perspective camera, IsValidToRender refuses the camera.
void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    MarkProjectionDirty();
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

// Clearing the implicit flag makes the given aspect stick: later changes of window size or
// viewport rectangle leave it alone until ResetAspect is called.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
}

// Derives the aspect from the clipped pixel rectangle: a 1920 by 1080 window with a view half as
// wide gives 960 / 1080, about 0.89. A rectangle without height gives 1 and avoids the division.
// The call also makes the aspect implicit again, which is why the callers in this class test
// m_ImplicitAspect first.
void Camera::ResetAspect()
{
    const Rectf rect = GetCameraRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

// The render manager takes in the depth when a camera joins its lists, so an active, enabled
// camera has to leave and rejoin. Any other camera just stores the value, which counts once it is
// added.
void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

// The array parameter is really a pointer, so the compiler does not check its length; the caller
// must supply kNumLayers values.
void Camera::SetLayerCullDistances(const float distances[kNumLayers])
{
    std::copy(distances, distances + kNumLayers, m_LayerCullDistances);
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = CameraTransform(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

void Camera::SetReplacementShader(Shader* shader, const KorvaStr& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

// Pairs with SetTemporarySettings: a caller saves these values, changes the camera, and later puts
// them back.
CameraTemporarySettings Camera::GetTemporarySettings() const
{
    CameraTemporarySettings settings;
    settings.renderingPath = m_RenderingPath;
    settings.fieldOfView = m_FieldOfView;
    settings.aspect = m_Aspect;
    settings.implicitAspect = m_ImplicitAspect;
    return settings;
}

// The aspect is written straight to the field because SetAspect would clear the implicit flag, and
// a camera that follows the window size would stop doing so after the restore.
void Camera::SetTemporarySettings(const CameraTemporarySettings& settings)
{
    m_RenderingPath = settings.renderingPath;
    m_FieldOfView = settings.fieldOfView;
    m_Aspect = settings.aspect;
    m_ImplicitAspect = settings.implicitAspect;
    MarkProjectionDirty();
}

// Matrices.

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // Both flags matter: an explicit matrix is returned as it was set, even when the transform has
    // moved since. This const method writes the cache, so threads must not race to make the first
    // call after a change.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // The camera looks down its transform's forward axis, which is -z in camera space.
        m_WorldToCameraMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        // A point 5 units ahead has local z +5 and ends at -5 in camera space. The matrix without
        // scale keeps the transform's own scaling from stretching the view. With no transform, the
        // flip alone is the result.
        if (const Transform* transform = CameraTransform(*this))
            m_WorldToCameraMatrix *= transform->GetWorldToLocalMatrixNoScale();
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

// The view's own dirty flag can stay as it is, since the getter ignores it while the matrix is
// explicit. The clip matrix has no such exception and must be marked.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

// The dirty flag must be raised as well: the cache still holds the caller's matrix, and with a
// clean flag the getter would go on returning it.
void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Inverted afresh on each call, so a caller that needs it repeatedly should keep the result. The
// full inverse is used because an explicit view matrix may hold scale or skew.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix().GetPtr(), result.GetPtr());
    return result;
}

// Builds the matrix from the settings without touching the cache, so it can serve other clip
// ranges and works even while an explicit projection is set. The orthographic size is half the
// height of the view: size 5 with aspect 2 covers -10 to 10 across and -5 to 5 up, 20 by 10 units.
void Camera::GetImplicitProjectionMatrix(float nearClip, float farClip, Matrix4x4f& outMatrix) const
{
    if (m_Orthographic)
        outMatrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, nearClip, farClip);
    else
        outMatrix.SetPerspective(m_FieldOfView, m_Aspect, nearClip, farClip);
}

void Camera::GetImplicitProjectionMatrix(float nearClip, Matrix4x4f& outMatrix) const
{
    GetImplicitProjectionMatrix(nearClip, m_FarClip, outMatrix);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // While an explicit matrix is set, the setters for field of view, clip planes and aspect still
    // store their values, but these reach the projection only after ResetProjectionMatrix.
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // Going through both getters brings the inputs up to date before they are multiplied. Nothing
    // here checks whether they changed, so any new code that alters the view or the projection has
    // to raise this flag too.
    if (m_DirtyWorldToClipMatrix)
    {
        MultiplyMatrices4x4(&GetProjectionMatrix(), &GetWorldToCameraMatrix(), &m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetClipToWorldMatrix() const
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), result.GetPtr());
    return result;
}

namespace
{
// A projection with skew or rotation in its upper 3x3 block does not hold its planes where the
// plane formulas below look for them.
bool HasOffDiagonalTerms(const Matrix4x4f& m)
{
    // An off-centre perspective matrix is caught as well, since its shift sits in column 2 of row
    // 0 or 1; for such a matrix the two methods below return the stored clip distances.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return true;
    return false;
}
}

// An implicit projection is built from m_NearClip, so that is the answer. An explicit matrix is
// taken apart instead: a perspective one with planes at 1 and 3 has -2 and -3 in row 2 and -1 and
// 0 in row 3 (columns 2 and 3), giving a normal of length 3 and -(0 - 3) / 3 = 1. The cached
// matrix can be read directly because an explicit one is never stale.
float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix || HasOffDiagonalTerms(m_ProjectionMatrix))
        return m_NearClip;
    // The near plane is row 3 plus row 2; its distance term sits in column 3.
    const Matrix4x4f& m = m_ProjectionMatrix;
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

// The far plane is row 3 minus row 2, which is why the signs differ from GetProjectionNear. With
// the same matrix the normal has z = -1 + 2 = 1 and the distance is (0 + 3) / 1 = 3.
float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix || HasOffDiagonalTerms(m_ProjectionMatrix))
        return m_FarClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

// Pixel rectangles.

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // Stored as given, even when it reaches outside 0 to 1; GetCameraRect cuts it to the target
    // when pixels are asked for.
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

// The size of the whole target, before the viewport rectangle is applied. A target texture comes
// first, then the window for a null or back buffer surface, then the first colour surface.
// GetCameraRect picks its target in the same order, and the two must agree for
// SetScreenViewportRect to come out right.
void Camera::GetTargetSize(float& width, float& height) const
{
    const RenderSurfaceBase* color = m_TargetColorBuffer[0].object;
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = (float)texture->GetWidth();
        height = (float)texture->GetHeight();
    }
    else if (color == nullptr || color->backBuffer)
    {
        const Rectf& window = GetRenderManager().GetWindowRect();
        width = window.width;
        height = window.height;
    }
    else
    {
        width = (float)color->width;
        height = (float)color->height;
    }
}

// Turns pixels into fractions of the target: on a 1920 by 1080 target, x 960 and width 960 become
// 0.5 and 0.5. A target without area would mean dividing by zero, so the view becomes empty and
// IsValidToRender refuses the camera.
void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    float width, height;
    GetTargetSize(width, height);
    if (width > 0.0f && height > 0.0f)
        SetNormalizedViewportRect(Rectf(pixels.x / width, pixels.y / height, pixels.width / width, pixels.height / height));
    else
        SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
}

// The camera's part of its target in pixels. Only the window's rectangle can start away from the
// origin, so zeroOrigin matters only for a camera drawing to the screen.
Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    Rectf target;
    const RenderSurfaceBase* color = m_TargetColorBuffer[0].object;
    if (RenderTexture* texture = GetTargetTexture())
        target = Rectf(0.0f, 0.0f, (float)texture->GetWidth(), (float)texture->GetHeight());
    else if (color == nullptr || color->backBuffer)
    {
        target = GetRenderManager().GetWindowRect();
        if (zeroOrigin)
            target.x = target.y = 0.0f;
    }
    else
        target = Rectf(0.0f, 0.0f, (float)color->width, (float)color->height);

    // The view is cut at the target's edges, not moved inside them. On a target 1920 wide, x -0.25
    // and width 0.75 run from -480 to 960, which leaves 0 to 960. A view starting at 1.5 gives x0
    // 2880 and x1 1920, and the final max turns that negative width into 0.
    const Rectf& view = m_NormalizedViewPortRect;
    const float x0 = std::max(target.x, target.x + view.x * target.width);
    const float x1 = std::min(target.x + target.width, target.x + view.x * target.width + view.width * target.width);
    const float y0 = std::max(target.y, target.y + view.y * target.height);
    const float y1 = std::min(target.y + target.height, target.y + view.y * target.height + view.height * target.height);
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

Rectf Camera::GetCameraOrWindowRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

// While the camera draws into a texture other than its own target, the viewport rectangle does not
// apply and the whole texture is used. Otherwise the window's offset is kept, unlike in the point
// conversions.
Rectf Camera::GetRenderRectangle() const
{
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, (float)m_CurrentTargetTexture->GetWidth(), (float)m_CurrentTargetTexture->GetHeight());
    return GetCameraRect(false);
}

// Refuses a view that is empty or wholly off the target: x -0.5 with width 0.5 ends exactly at 0
// and shows nothing. An orthographic camera may have a near plane at or below zero, and its size
// may be negative but not almost zero; a perspective camera needs a near plane above zero.
bool Camera::IsValidToRender() const
{
    const Rectf& view = m_NormalizedViewPortRect;
    if (view.width <= 0.00001f || view.height <= 0.00001f)
        return false;
    if (view.x >= 1.0f || view.x + view.width <= 0.0f)
        return false;
    if (view.y >= 1.0f || view.y + view.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1.0e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1.0e-6f;
}

// Point and ray conversions: screen pixels are those of the camera rectangle with zero origin.

void Camera::ViewportForConversions(int viewport[4]) const
{
    RectfToViewport(GetCameraRect(true), viewport);
}

// outCanProject may be null. A caller that passes nothing cannot tell a failed projection from a
// good one, as the point is returned either way.
Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* outCanProject) const
{
    int viewport[4];
    ViewportForConversions(viewport);
    Vector3f screen;
    const bool projected = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, screen);
    if (outCanProject != nullptr)
        *outCanProject = projected;
    return screen;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f screen = WorldToScreenPoint(point);
    return ScreenToViewportPoint(screen);
}

// The z of the point is a distance from the camera, not a depth buffer value; ScreenPointToRay
// passes the near clip distance there. If the point cannot be unprojected, the result is the world
// origin.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    int viewport[4];
    ViewportForConversions(viewport);
    Vector3f world;
    if (!CameraUnProject(point, GetCameraToWorldMatrix(), GetClipToWorldMatrix(), viewport, world))
        return Vector3f::zero;
    return world;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

// For a rectangle 960 wide that starts at x 960, viewport x 0.5 gives 960 + 480 = 1440, and
// ScreenToViewportPoint turns 1440 back into 0.5. The z passes through both unchanged.
Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = GetCameraRect(true);
    return Vector3f(rect.x + rect.width * point.x, rect.y + rect.height * point.y, point.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetCameraRect(true);
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f clipToCamera;
    InvertMatrix4x4_Full(GetProjectionMatrix().GetPtr(), clipToCamera.GetPtr());
    const float depth = (point.z - m_NearClip) / m_FarClip;
    // Viewport coordinates run from 0 to 1 and clip coordinates from -1 to 1, so the centre, 0.5,
    // becomes 0.
    const Vector4f clip(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * depth - 1.0f, 1.0f);
    Vector4f result;
    for (int row = 0; row < 4; ++row)
        result[row] = clipToCamera.Get(row, 0) * clip.x + clipToCamera.Get(row, 1) * clip.y + clipToCamera.Get(row, 2) * clip.z + clipToCamera.Get(row, 3) * clip.w;
    // A w this close to zero cannot be divided by, so the point is put on the camera's axis at the
    // given z.
    if (std::fabs(result.w) <= 1.0e-7f)
        return Vector3f(0.0f, 0.0f, point.z);
    return Vector3f(result.x / result.w, result.y / result.w, point.z);
}

// Unprojects the pixel at the near plane and one unit beyond it, and takes the direction between
// the two. This needs no special case for orthographic cameras, whose rays are parallel and do not
// meet at the camera. The ray therefore starts on the near plane, not at the camera's position;
// only when an unprojection fails does it start there, pointing along world z.
Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    int viewport[4];
    ViewportForConversions(viewport);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Matrix4x4f clipToWorld = GetClipToWorldMatrix();
    Vector3f nearPoint, fartherPoint;
    const bool nearOk = CameraUnProject(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, nearPoint);
    const bool fartherOk = CameraUnProject(Vector3f(point.x, point.y, m_NearClip + 1.0f), cameraToWorld, clipToWorld, viewport, fartherPoint);
    if (!nearOk || !fartherOk)
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(nearPoint, NormalizeSafe(fartherPoint - nearPoint, Vector3f(0.0f, 0.0f, 1.0f)));
}

Ray Camera::ViewportPointToRay(const Vector2f& point) const
{
    const Vector3f screen = ViewportToScreenPoint(Vector3f(point.x, point.y, 0.0f));
    return ScreenPointToRay(Vector2f(screen.x, screen.y));
}

namespace
{
// Measures in world units between two corners of the camera rectangle that share the same y. For
// an orthographic camera of size 5 and aspect 2 this is 20 at any distance; for a perspective one
// it grows with the distance.
float PlaneWidthAtDistance(const Camera& camera, float distance)
{
    const Rectf rect = camera.GetCameraRect(true);
    const Vector3f left = camera.ScreenToWorldPoint(Vector3f(rect.x, rect.y, distance));
    const Vector3f right = camera.ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, distance));
    return Magnitude(right - left);
}
}

float Camera::CalculateNearPlaneWorldSpaceLength() const
{
    return PlaneWidthAtDistance(*this, m_NearClip);
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    return PlaneWidthAtDistance(*this, m_FarClip);
}

// Target texture and buffers.

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

// Null sends the camera back to the screen. No originating texture is passed, because the target
// texture itself is recorded.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    if (texture != nullptr)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
    }
    else if (IsGfxDevice())
    {
        color = RenderSurfaceHandle(GetGfxDevice().GetBackBufferColorSurface());
        depth = RenderSurfaceHandle(GetGfxDevice().GetBackBufferDepthSurface());
    }
    SetTargetTextureBuffers(texture, 1, &color, depth, nullptr);
}

// Leaves the camera without a target texture, so GetTargetTexture returns null and the size comes
// from the first colour surface. The originating texture is what still tells that the camera draws
// off screen.
void Camera::SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* originatingTexture)
{
    SetTargetTextureBuffers(nullptr, count, colors, depth, originatingTexture);
}

void Camera::SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* originatingTexture)
{
    // A count of 0 is raised to 1, so colors must point to at least one handle even then.
    count = std::clamp(count, 1, (int)kMaxTargetColorBuffers);
    if (PPtr<RenderTexture>(texture) == m_TargetTexture)
    {
        const bool sameBuffers = count == m_TargetColorBufferCount && std::memcmp(colors, m_TargetColorBuffer, sizeof(RenderSurfaceHandle) * count) == 0 && depth == m_TargetDepthBuffer;
        // A target texture given again keeps the buffers it already set.
        if (sameBuffers || texture != nullptr)
            return;
    }

    // The current camera and the old kind of target are read before the fields below are
    // overwritten and before the camera leaves the manager, since both are needed at the end to
    // decide whether it stays current.
    RenderManager& renderManager = GetRenderManager();
    const Camera* currentCamera = renderManager.GetCurrentCameraPtr();
    const bool renderedIntoTexture = GetTargetTexture() != nullptr || m_TargetBuffersOriginatingRT != nullptr;

    m_TargetTexture = texture;
    // Slots past the count are cleared so that they do not keep handles of the former target.
    for (int i = 0; i < kMaxTargetColorBuffers; ++i)
        m_TargetColorBuffer[i] = i < count ? colors[i] : RenderSurfaceHandle();
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatingRT = originatingTexture;

    // A camera outside the manager has no list to change; the new target counts when it is added.
    if (!IsAddedToManager())
        return;
    // Moves the camera between the on-screen and the off-screen list.
    renderManager.RemoveCamera(this);
    renderManager.AddCamera(this);
    // Removal may have handed the current camera on; a camera still rendering into a texture
    // stays current.
    if (currentCamera == this && renderedIntoTexture && (texture != nullptr || originatingTexture != nullptr))
        renderManager.SetCurrentCamera(GetInstanceID());
}

// Checks everything first and changes the camera only in the last line, so any error leaves the
// former target in place.
void Camera::SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    // A bad count is an error here, whereas SetTargetTextureBuffers would quietly clamp it. The
    // check must also come first because the count bounds the writes to the fixed array below.
    if (count < 1 || count > kMaxTargetColorBuffers)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    // The surfaces come from script: each must be the screen's or one of the live render texture
    // it names before any of them is dereferenced.
    RenderTexture* colorTextures[kMaxTargetColorBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        if (!ResolveScriptingRenderBuffer(colors[i], RenderBufferRole::kColor, colorTextures[i]))
        {
            ErrorString("Camera.SetTargetBuffers: the color buffer is neither the screen's nor a buffer of a live RenderTexture");
            return;
        }
    }
    RenderTexture* depthTexture = nullptr;
    if (!ResolveScriptingRenderBuffer(depth, RenderBufferRole::kDepth, depthTexture))
    {
        ErrorString("Camera.SetTargetBuffers: the depth buffer is neither the screen's nor a buffer of a live RenderTexture");
        return;
    }
    // A buffer that resolved to no texture is the screen's. The first colour buffer sets the kind,
    // and the other colours and the depth must match it.
    const bool fromTexture = colorTextures[0] != nullptr;
    for (int i = 1; i < count; ++i)
    {
        if ((colorTextures[i] != nullptr) != fromTexture)
        {
            ErrorString("You're trying to mix color buffers from RenderTexture and from screen.");
            return;
        }
    }
    if ((depthTexture != nullptr) != fromTexture)
    {
        ErrorString("You're trying to mix color and depth buffers from RenderTexture and from screen.");
        return;
    }
    // Sizes are compared after null surfaces have been replaced by the back buffer's, so a null
    // and the back buffer's own surface count as equal. Buffers from different textures are
    // accepted if their sizes agree.
    const RenderSurfaceBase* first = BufferSurface(colors[0], true);
    for (int i = 1; i < count; ++i)
    {
        if (!SameSize(BufferSurface(colors[i], true), first))
        {
            ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
            return;
        }
    }
    if (!SameSize(BufferSurface(depth, false), first))
    {
        ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
        return;
    }
    RenderSurfaceHandle colorHandles[kMaxTargetColorBuffers];
    for (int i = 0; i < count; ++i)
        colorHandles[i] = RenderSurfaceHandle(BufferSurface(colors[i], true));
    // The first colour's texture is passed as the originating one; for screen buffers it is null,
    // which marks the camera as drawing to the screen.
    SetTargetTextureBuffers(nullptr, count, colorHandles, RenderSurfaceHandle(BufferSurface(depth, false)), colorTextures[0]);
}

// Image filters.

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // Removing the filter first keeps one that is added again from being held, and run, twice.
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    filters.RemoveImageFilter(filter);
    filters.AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).RemoveImageFilter(filter);
}

const ImageFilters& Camera::GetImageFilters() const
{
    // The filters belong to the render loop, which the camera's destructor deletes, so the
    // reference must not be kept beyond the camera's life.
    return GetRenderLoopImageFilters(*m_RenderLoop);
}

// Without the handler the camera would not hear that its transform moved, and its cached view
// matrix would go stale. The name conversion lets data stored under "is ortho graphic" be read
// into the field now called "orthographic".
void Camera::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kCameraClassID, kTransformChanged, &CameraTransformChanged, kMessageParamInt);
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}

void Camera::CleanupClass()
{
}

// Returns the first enabled camera in the order the tag search gives, so with several tagged
// cameras that order decides. Tagged objects without a camera, or with a disabled one, are passed
// over, and callers must expect null when none is left.
Camera* FindMainCamera()
{
    const int kMainCameraTag = 5;
    dynamic_array<Korva::GameObject*> candidates { MemLabelId(kMemTempAllocId) };
    FindGameObjectsWithTag(kMainCameraTag, candidates);
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        Camera* camera = static_cast<Camera*>(candidates[i]->QueryComponentExactTypeImplementation(kCameraClassID));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

IMPLEMENT_CLASS(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

IMPLEMENT_REGISTER_CLASS(Camera, &Camera::InitializeClass, nullptr, &Camera::CleanupClass)
