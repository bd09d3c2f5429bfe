// Camera: the component (class ID 20, a Behaviour) that turns its game object's transform into a
// view of the scene. It stores its settings and render target, computes its view, projection and
// clip matrices lazily, maps its normalized viewport onto the target's pixels, converts points
// and rays between world, screen and viewport, keeps its chain of image filters, and registers
// with the render manager while it is enabled.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/ScriptingRenderBuffer.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/BitField.h"

class Cubemap;
namespace Korva
{
class Material;
}
class Plane;
class Ray;
class RenderTexture;
struct CameraCullingParameters;
struct CullingParameters;
struct CullResults;
struct RenderLoop;
class Shader;
class Vector2f;

// Rendering paths; -1 takes the player setting.
enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
    kRenderPathCount = 3
};

// The settings scripts change for one render and put back afterwards.
struct CameraTemporarySettings
{
    int renderingPath;
    float fieldOfView;
    float aspect;
    bool implicitAspect;
};

// The device state a script-driven render saves and puts back.
struct CameraRenderOldState
{
    int viewport[4];
    int cameraID;
    int activeRenderTextureID;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
};

class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Any other stored value clears like kSolidColor.
    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };
    enum SortMode
    {
        kSortDefault = 0,
        kSortPerspective = 1,
        kSortOrthographic = 2
    };
    enum
    {
        kDepthTextureDepth = 1,
        kDepthTextureDepthNormals = 2
    };
    enum { kNumLayers = 32, kMaxTargetColorBuffers = 4 };
    // Bits of the flags Render and SetupRender take.
    enum RenderFlag
    {
        // Flares, OnRenderObject, image effects and the GUI layer even for a disabled camera.
        kRenderFlagStandalone = 1,
        // SetupRender activates the render target and sets the viewport.
        kRenderFlagSetRenderTarget = 2,
        kRenderFlagPrepareImageFilters = 4,
        // A script render neither saves nor restores the device state.
        kRenderFlagDontRestoreRenderState = 8,
        // Into the image filters' final target, not the one before opaque effects.
        kRenderFlagSetRenderTargetFinal = 16,
        // A replacement-shader render: no OnPreRender, OnPostRender or GUI layer.
        kRenderFlagExplicitShaderReplace = 32
    };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();
    // Every setting and the target of the other camera; HDR and the per-render state stay.
    void CopyFrom(const Camera& other);

    // Forwarded to the render loop's chains; a filter of the same component and callback is
    // replaced, never doubled.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const ImageFilters& GetImageFilters() const;

    // Settings.
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    // An explicit aspect: it no longer follows the camera rectangle.
    void SetAspect(float aspect);
    // The aspect of the camera rectangle again (1 for a rectangle without height).
    void ResetAspect();
    bool GetImplicitAspect() const { return m_ImplicitAspect; }
    // The render manager's window changed size.
    void WindowSizeHasChanged();
    float GetDepth() const { return m_Depth; }
    // Re-sorts the render manager's lists when the camera is registered.
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    unsigned GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(unsigned flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool enabled) { m_OcclusionCulling = enabled; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool enabled) { m_HDR = enabled; }
    // HDR in effect for the render under way.
    bool GetUsingHDR() const { return m_UsingHDR; }
    void SetUsingHDR(bool usingHDR) { m_UsingHDR = usingHDR; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    // Per-layer far distances; 0 means the layer uses the far clip.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kNumLayers]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int GetCurrentTargetFace() const { return m_CurrentTargetFace; }
    void SetCurrentTargetFace(int face) { m_CurrentTargetFace = face; }
    bool GetIsRendering() const { return m_IsRendering; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // The transform's world position (the origin without a game object).
    Vector3f GetPosition() const;
    bool GetRenderImmediateObjects() const { return false; }

    // The instance ID of the shader (0 for none) and the tag it replaces by.
    void SetReplacementShader(Shader* shader, const KorvaStr& tag);
    int GetReplacementShaderID() const { return m_ReplacementShader.GetInstanceID(); }
    const KorvaStr& GetReplacementTag() const { return m_ReplacementTag; }

    CameraTemporarySettings GetTemporarySettings() const;
    void SetTemporarySettings(const CameraTemporarySettings& settings);

    // Matrices, computed when read after a change.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetClipToWorldMatrix() const;
    // The settings' projection with other clip planes, leaving the cached one alone.
    void GetImplicitProjectionMatrix(float nearClip, float farClip, Matrix4x4f& outMatrix) const;
    void GetImplicitProjectionMatrix(float nearClip, Matrix4x4f& outMatrix) const;
    // The clip planes; read out of an explicit projection when it has no skew.
    float GetProjectionNear() const;
    float GetProjectionFar() const;

    // The viewport in 0..1 units of the target.
    void SetNormalizedViewportRect(const Rectf& rect);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // A pixel rectangle of the current target, stored in 0..1 units of it.
    void SetScreenViewportRect(const Rectf& pixels);
    // The pixels the camera covers on its target: the normalized viewport mapped onto the target
    // texture, the explicit colour buffer or the window (with its origin at 0 when asked), clipped.
    Rectf GetCameraRect(bool zeroOrigin) const;
    // The camera's rectangle with zero origin, or the whole window without a camera.
    static Rectf GetCameraOrWindowRect(const Camera* camera);
    // The whole current target texture when it is not the camera's own target, else the camera
    // rectangle in window coordinates.
    Rectf GetRenderRectangle() const;
    // A viewport with area inside the target, ordered clip planes and a usable field of view or
    // size. Cameras that fail it neither cull nor render, silently.
    bool IsValidToRender() const;

    // Point and ray conversions between world, screen pixels and viewport units.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* outCanProject = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point) const;
    Ray ViewportPointToRay(const Vector2f& point) const;
    float CalculateNearPlaneWorldSpaceLength() const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // Culling inputs: the rendering path this device and camera can use, and the planes, layer
    // distances and LOD inputs of this view.
    RenderingPath CalculateRenderingPath() const;
    void CalculateCullingParameters(CullingParameters& parameters) const;
    void CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const;
    // Left, right, bottom, top, near, far; near and far are rebuilt from the transform unless
    // the world-to-camera matrix is explicit and no rebuild is forced.
    void CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farClip, float& outBaseFarDistance, bool forceRebuild) const;
    // Each layer's far distance as the far plane's distance term.
    void CalculateFarCullDistances(float distances[kNumLayers], float baseFarDistance) const;

    // Culling the scene for a render of this camera into a fresh result. Cull is the render
    // manager's, StandaloneCull the script renders' (it also culls a disabled camera, with an
    // optional replacement shader); both go through CustomCull, which skips invalid cameras
    // silently and sends "OnPreCull" first.
    void Cull(CullResults& results);
    void StandaloneCull(Shader* replacementShader, const KorvaStr& replacementTag, CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    // The node groups, planes, layer rules, light and LOD inputs of this camera's cull.
    void PrepareSceneCullingParameters(const CameraCullingParameters& parameters, RenderingPath renderPath, CullResults& results);
    // Renderers queued to be drawn by this camera only.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // Null renders to the screen.
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const;
    void SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* originatingTexture);
    // The script entry: each buffer must be the screen's (ID 0, no surface) or a surface of the
    // live render texture its ID names, all from render textures or all from the screen, and of
    // one size.
    void SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffer[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetTargetBuffersOriginatingRT() const { return m_TargetBuffersOriginatingRT; }
    // The texture this frame renders into (an image-filter texture or the target texture).
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }

    // Rendering. The decisions of one render: HDR, the target's anti-aliasing, whether it goes
    // through a render texture and whether image effects composite on the screen.
    bool CalculateUsingHDR() const;
    int CalculateAntiAliasingForRT() const;
    bool CalculateNeedsToRenderIntoRT() const;
    bool GetUsesScreenForCompositing(bool needsRenderTexture) const;
    void DisplayHDRWarnings() const;
    // The target, viewport, matrices and built-in shader values for drawing this camera.
    void SetupRender(int renderFlags = 0);
    void SetCameraShaderProps();
    // This camera current and set up for immediate drawing by a script.
    void StandaloneSetup();
    // Draws what the cull found, between the script messages.
    void Render(CullResults& cullResults, int renderFlags);
    // With a callback in place of the render loop (null runs the loop).
    typedef void PerformRenderFunction(Camera& camera, RenderLoop& renderLoop, CullResults& cullResults);
    void DoRender(CullResults& cullResults, PerformRenderFunction* callback, int renderFlags);
    void DoRenderGUILayer();
    void DoRenderPostLayers();
    // Clearing by the clear flags; the sky is drawn after a skybox clear.
    void Clear();
    void ClearNoSkybox(bool colorOnly);
    void RenderSkybox();
    // The camera's own sky (an enabled Skybox component with a material), else the scene's.
    Korva::Material* GetSkyboxMaterial() const;
    void UpdateDepthTextures(const CullResults& cullResults);
    void CleanupDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // Null when missing or unsupported.
    static Shader* GetCameraDepthTextureShader();
    static Shader* GetCameraDepthNormalsTextureShader();
    void StoreRenderState(CameraRenderOldState& state) const;
    void RestoreRenderState(const CameraRenderOldState& state) const;
    // A render a script asks for: updates renderers, culls and renders, keeping the device state
    // unless told not to.
    void StandaloneRender(int renderFlags, Shader* replacementShader, const KorvaStr& replacementTag);
    // Into the faces of the mask (bit i for face i); false with a message when it cannot.
    bool StandaloneRenderToCubemap(RenderTexture* cubeTexture, int faceMask);
    bool StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask);
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }
    void ClearIntermediateRenderers(size_t startIndex = 0) { m_IntermediateRenderers.Clear(startIndex); }

    static void InitializeClass();
    static void CleanupClass();

private:
    // Into a temporary texture of the pool kept in the slot, drawn with the shader replaced by
    // its "RenderType" tag, then published as the global texture of that name.
    void RenderDepthTexture(const CullResults& cullResults, RenderTexture*& texture, RenderTextureFormat format, Shader* shader, const ColorRGBAf& clearColor, const char* propertyName);
    // Everything of a render to a cubemap after the checks, for either kind of target.
    bool RenderToCubemapFaces(RenderTexture* cubeTexture, RenderTexture* faceTexture, Cubemap* cubemap, int faceMask);

    void SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* originatingTexture);
    // The pixel size of what the camera renders into, for SetScreenViewportRect.
    void GetTargetSize(float& width, float& height) const;
    void MarkProjectionDirty();
    // The camera rectangle with zero origin, rounded: the pixels point conversions work in.
    void ViewportForConversions(int viewport[4]) const;

    RenderLoop* m_RenderLoop;
    IntermediateRenderers m_IntermediateRenderers;
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorBuffer[kMaxTargetColorBuffers];
    int m_TargetColorBufferCount;
    RenderSurfaceHandle m_TargetDepthBuffer;
    RenderTexture* m_TargetBuffersOriginatingRT;
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
    RenderTexture* m_CurrentTargetTexture;
    PPtr<Shader> m_ReplacementShader;
    KorvaStr m_ReplacementTag;
    unsigned m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask;
    uint32_t m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int m_RenderingPath;
    float m_LayerCullDistances[kNumLayers];
    float m_Aspect;
    int m_SortMode;
    int m_CurrentTargetFace;
    int m_DepthTextureMode;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_UsingHDR;
    bool m_IsRendering;
    bool m_ClearStencilAfterLightingPass;
};

// The first enabled camera on an active game object tagged "MainCamera" (tag 5), or null.
Camera* FindMainCamera();

// Draws the camera's sky over the current target, its depth cleared first when asked; nothing
// without a camera or a sky material.
void ClearWithSkybox(bool clearDepth, Camera* camera);

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", (TransferMetaFlags)2048);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", (TransferMetaFlags)2048);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", (TransferMetaFlags)2048);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
}
