// The rendering half of a camera's frame, after it has culled: the decisions of HDR and of the
// target, the device set-up and the built-in shader values, its render loop between the script
// messages, clearing and the sky, the depth textures, the save and restore of the device state
// around renders that scripts ask for, and rendering into the six faces of a cubemap.
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/FlareLayer.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ProfilerInformation gDrawingProfile("Drawing", kProfilerRender);
ProfilerInformation gClearProfile("Clear", kProfilerRender);
ProfilerInformation gStandaloneRenderProfile("Camera.Render", kProfilerRender);
ProfilerInformation gRenderToCubemapProfile("Camera.RenderToCubemap", kProfilerRender);
ProfilerInformation gUpdateDepthTextureProfile("UpdateDepthTexture", kProfilerRender);
ProfilerInformation gUpdateDepthNormalsTextureProfile("UpdateDepthNormalsTexture", kProfilerRender);

// Opens a profiler sample and the device profile event of the same name.
class ScopedRenderSample
{
public:
    ScopedRenderSample(ProfilerInformation& information, const Object* object) : m_Sample(&information, object)
    {
        GetGfxDevice().BeginProfileEvent(information.name);
    }
    ~ScopedRenderSample() { GetGfxDevice().EndProfileEvent(); }
    ScopedRenderSample(const ScopedRenderSample&) = delete;
    ScopedRenderSample& operator=(const ScopedRenderSample&) = delete;

private:
    ProfilerAutoObject m_Sample;
};

const QualitySetting* CurrentQuality()
{
    // Null both when there is no settings manager and when its list is empty, since GetCurrent
    // needs at least one entry. Callers take null as no anti-aliasing and no soft particles.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
}

int QualityAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->antiAliasing : 0;
}

bool SupportsRenderTextureFormat(RenderTextureFormat format)
{
    // The range test comes before the table lookup because the format can come straight from the
    // device's default, and a value outside the table must read as unsupported rather than index
    // past it.
    return (int)format >= 0 && (int)format < (int)kGraphicsCapsRenderTextureFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

void SendCameraMessage(const Camera& camera, const MessageIdentifier& message)
{
    // A camera without a game object has nobody to notify, so the message is dropped.
    if (Korva::GameObject* gameObject = camera.GetGameObjectPtr())
    {
        MessageData none;
        gameObject->SendMessageAny(message, none);
    }
}

float ClampedDelta(float delta)
{
    // Keeps the reciprocal taken in SetCameraShaderProps finite. A delta of 0, also used when
    // there is no time manager, becomes 0.005 with reciprocal 200; a long frame of 0.5 becomes 0.2
    // with reciprocal 5.
    return std::clamp(delta, 0.005f, 0.2f);
}

// A camera may have a near plane of 0 (orthographic ones allow it), which would put an infinite
// ratio into the depth parameters; the smallest near plane a perspective camera keeps stands in.
const float kSmallestNearForDepthRatio = 0.01f;

void SetGlobalMatrix(const char* name, const Matrix4x4f& matrix)
{
    // Before the global property sheet exists the value is dropped, so it has to be set again on a
    // later set-up.
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetValueProp(Tintcraft::FastPropertyName(name), 16, matrix.GetPtr());
}

// Under "Clear": the rectangle as the scissor, cleared with depth 1 and stencil 0.
void ClearFramebuffer(unsigned clearFlags, const Rectf& rect, const ColorRGBAf& color)
{
    PROFILER_AUTO(gClearProfile, nullptr);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("Clear");
    const ABSOLUTE_TIME start = GetAbsoluteTime();
    int viewport[4];
    // The rectangle is turned into whole pixels first and flipped afterwards, as the flip works on
    // the integer viewport in place. The scissor confines the clear to the camera's part of the
    // target, so other cameras' areas keep their contents.
    RectfToViewport(rect, viewport);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    const float values[4] = { color.r, color.g, color.b, color.a };
    GraphicsHelper::Clear(clearFlags, values, 1.0f, 0);
    if (device.GetFrameStats().IsEnabled())
        device.GetFrameStats().AddClearTime((int64_t)SubtractAbsoluteTimeClamp(GetAbsoluteTime(), start));
    // The scissor is switched off rather than put back, so a caller that had its own scissor must
    // set it again after a clear.
    device.DisableScissor();
    device.EndProfileEvent();
}

// These are bits to be combined: colour is 1, depth with stencil is 6, and everything is 7.
// ClearNoSkybox relies on this when it masks with the colour bit.
const unsigned kClearColor = 1;
const unsigned kClearDepthStencil = 2 | 4;
const unsigned kClearAll = kClearColor | kClearDepthStencil;

// The right, up and forward vectors of each cube face, as the inverse basis takes them.
const float kCubemapFaceBases[6][3][3] = {
    { { 0, 0, -1 }, { 0, -1, 0 }, { -1, 0, 0 } },
    { { 0, 0, 1 }, { 0, -1, 0 }, { 1, 0, 0 } },
    { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
    { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
    { { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
    { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, 1 } },
};

// Begins a device frame when none is under way; false (the frame ended again) when the device
// cannot draw.
bool BeginDeviceFrameIfNeeded(GfxDevice& device, bool& begun)
{
    // On true, begun tells the caller whether it owes the matching EndFrame. On false nothing is
    // owed, because a frame opened here has already been closed. The device state is tested only
    // once a frame is under way.
    begun = false;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        begun = true;
    }
    if (device.IsValidState())
        return true;
    if (begun)
        device.EndFrame();
    begun = false;
    return false;
}
}

// Decisions.

bool Camera::CalculateUsingHDR() const
{
    // The device must exist before its default HDR format can be asked for, so the order of these
    // tests matters.
    if (!m_HDR || !IsGfxDevice() || !SupportsRenderTextureFormat(GetGfxDevice().GetDefaultHDRRTFormat()))
        return false;
    // Multisampling and HDR exclude each other except in the pre-pass path. With a quality level
    // of 4 samples a forward camera gets false and a pre-pass camera true.
    return QualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass;
}

int Camera::CalculateAntiAliasingForRT() const
{
    // Only a camera with its own target texture can get more than one sample here, and only
    // outside the pre-pass path. The result is handed to the image filters when they prepare their
    // targets.
    RenderTexture* target = GetTargetTexture();
    if (target != nullptr && GetGraphicsCaps().hasMultiSampleRenderTexture && CalculateRenderingPath() != kRenderPathPrePass)
        return target->GetAntiAliasing();
    return 1;
}

bool Camera::CalculateNeedsToRenderIntoRT() const
{
    // The order of the tests decides: the pre-pass path needs a texture whatever the quality
    // level, while for other paths 2 or more samples on a capable device answer false even when
    // image filters are present. Otherwise the presence of filters decides.
    if (CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    if (GetGraphicsCaps().hasMultiSampleRenderTexture && QualityAntiAliasing() > 1)
        return false;
    return !GetRenderLoopImageFilters(*m_RenderLoop).IsEmpty();
}

bool Camera::GetUsesScreenForCompositing(bool needsRenderTexture) const
{
    // Only the first colour buffer is looked at, and it must be the back buffer. A true result
    // makes SetupRender leave m_CurrentTargetTexture null, so that the camera's own surfaces are
    // bound instead of a filter target.
    const RenderSurfaceBase* color = m_TargetColorBuffer[0].object;
    if (needsRenderTexture || GetTargetTexture() != nullptr || color == nullptr || !color->backBuffer)
        return false;
    if (QualityAntiAliasing() >= 2 && GetGraphicsCaps().hasMultiSampleRenderTexture)
        return true;
    // Depth-only and uncleared cameras build on what is already on the screen, so they have to
    // draw there; a camera that clears its colour does not need the earlier picture.
    return m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor;
}

void Camera::DisplayHDRWarnings() const
{
    // Neither test looks at m_HDR, so the caller decides when the warnings apply. Both can be
    // given in one call.
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.", this);
    if (IsGfxDevice() && !SupportsRenderTextureFormat(GetGfxDevice().GetDefaultHDRRTFormat()))
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.", this);
}

// Set-up.

void Camera::SetupRender(int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager& renderManager = GetRenderManager();
    // HDR is decided before the filters prepare, because their temporary targets are made with it.
    m_UsingHDR = CalculateUsingHDR();
    const bool needsRenderTexture = CalculateNeedsToRenderIntoRT();
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    // Only Render asks for this. The nested set-ups for depth textures and for restoring state
    // pass no flags, and so leave the filter targets as they are.
    if (renderFlags & kRenderFlagPrepareImageFilters)
        filters.Prepare(needsRenderTexture, m_UsingHDR, CalculateAntiAliasingForRT());
    // With image effects the camera draws into their temporary target; the final stage (after
    // the opaque effects) into the one they wrote last.
    m_CurrentTargetTexture = nullptr;
    if (!GetUsesScreenForCompositing(needsRenderTexture))
    {
        m_CurrentTargetTexture = (renderFlags & kRenderFlagSetRenderTargetFinal) ? filters.GetTargetFinal() : filters.GetTargetBeforeOpaque();
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }

    // Written on every set-up, with or without a target change, and before the target is bound,
    // because the back buffer case below reads it again.
    RectfToViewport(GetCameraRect(false), renderManager.GetCurrentViewPortWriteable());

    // Without this flag the bound target and the device viewport stay untouched.
    // RenderDepthTexture depends on that, as it has already activated its own texture, and
    // RestoreRenderState sets both itself afterwards.
    if (renderFlags & kRenderFlagSetRenderTarget)
    {
        EnsureRenderTextureIsCreated(m_CurrentTargetTexture);
        if (m_CurrentTargetTexture != nullptr)
        {
            // The stored face means something only for a cube texture; RenderToCubemapFaces sets
            // it before each face.
            const CubemapFace face = m_CurrentTargetTexture->GetDimension() == kTexDimCUBE ? (CubemapFace)m_CurrentTargetFace : kCubeFaceUnknown;
            RenderTexture::SetActive(m_CurrentTargetTexture, 0, face);
        }
        else
        {
            RenderSurfaceHandle colors[kMaxTargetColorBuffers];
            // Bound from a local copy, so that putting in the back buffer below does not change
            // the camera's own buffers. Colour and depth are replaced together to keep the pair
            // matching.
            std::copy(m_TargetColorBuffer, m_TargetColorBuffer + kMaxTargetColorBuffers, colors);
            RenderSurfaceHandle depth = m_TargetDepthBuffer;
            // A camera made before the device has no surfaces of its own: it draws to the screen.
            if (!colors[0].IsValid())
            {
                colors[0] = RenderSurfaceHandle(device.GetBackBufferColorSurface());
                depth = RenderSurfaceHandle(device.GetBackBufferDepthSurface());
            }
            RenderTexture::SetActive(m_TargetColorBufferCount, colors, depth, m_TargetBuffersOriginatingRT);
            // Code that asks for the current target from here on sees the texture the buffers
            // belong to, or null when they came from none.
            m_CurrentTargetTexture = m_TargetBuffersOriginatingRT;
        }
        // Asked after the target is bound, so it describes the new surface. On the back buffer the
        // camera's screen viewport applies; in a texture the render rectangle does. The flip works
        // on the copy and leaves the render manager's viewport unflipped.
        const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(0).object;
        int viewport[4];
        if (active == nullptr || active->backBuffer)
            std::copy(renderManager.GetCurrentViewPort(), renderManager.GetCurrentViewPort() + 4, viewport);
        else
            RectfToViewport(GetRenderRectangle(), viewport);
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    // Both matrices go to the device before the shader values, since SetCameraShaderProps also
    // refreshes the clipping planes; ClearWithSkybox and RestoreRenderState keep the same order.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // These two come from the Transform without its scale, not from the camera's view matrix, so a
    // view set by hand, as for a cube face, does not show in them. Without a Transform both stay
    // identity.
    if (Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr)
    {
        worldToCamera = transform->GetWorldToLocalMatrixNoScale();
        cameraToWorld = transform->GetLocalToWorldMatrixNoScale();
    }
    values.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);

    // Reflections are looked up in a space whose y runs the other way.
    Matrix4x4f reflection = GetCameraToWorldMatrix();
    // A reflection vector is a direction, so the camera's position is taken out of the matrix.
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
    reflection.Scale(Vector3f(1.0f, -1.0f, 1.0f));
    SetGlobalMatrix("_Reflection", reflection);

    SetClippingPlaneShaderProps();

    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? (float)time->GetCurTime() : 0.0f;
    // Without a time manager the time is 0. At t = 10 this holds (0.5, 10, 20, 30).
    values.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    values.SetVectorParam(kShaderVecSinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    values.SetVectorParam(kShaderVecCosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    const float pi = 3.1415927f;
    // The remainders stay below pi however long the program runs, which keeps precision for
    // periodic effects: t = 10 gives about 0.575 in the first component.
    values.SetVectorParam(kShaderVecPiTime, Vector4f(std::fmod(t, pi), std::fmod(t * 2.0f, pi), std::fmod(t * 3.0f, pi), std::fmod(t * 4.0f, pi)));
    const float delta = ClampedDelta(time != nullptr ? time->GetDeltaTime() : 0.0f);
    const float smoothDelta = ClampedDelta(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f);
    values.SetVectorParam(kShaderVecDeltaTime, Vector4f(delta, 1.0f / delta, smoothDelta, 1.0f / smoothDelta));

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    // A far plane of 0 gives 0 here instead of a division by zero, and the products with it in the
    // depth parameters become 0 too.
    const float inverseFar = farPlane != 0.0f ? 1.0f / farPlane : 0.0f;
    values.SetVectorParam(kShaderVecProjectionParams, Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, inverseFar));

    const Rectf rect = GetCameraRect(true);
    // An empty rectangle counts as 1 only inside the reciprocals; the first two components keep
    // its real size. A width of 1920 gives about 1.00052 in the third component.
    const float width = rect.width > 0.0f ? rect.width : 1.0f;
    const float height = rect.height > 0.0f ? rect.height : 1.0f;
    values.SetVectorParam(kShaderVecScreenParams, Vector4f(rect.width, rect.height, 1.0f + 1.0f / width, 1.0f + 1.0f / height));

    // For a near plane of 0.5 and a far plane of 100 the ratio is 200 and the vector is (-199,
    // 200, -1.99, 2). With a depth value d, x * d + y runs from 200 at d = 0 to 1 at d = 1, so its
    // reciprocal is the distance as a fraction of the far plane.
    const float depthNear = std::fabs(nearPlane) < 1.0e-6f ? kSmallestNearForDepthRatio : nearPlane;
    const float ratio = farPlane / depthNear;
    values.SetVectorParam(kShaderVecZBufferParams, Vector4f(1.0f - ratio, ratio, (1.0f - ratio) * inverseFar, ratio * inverseFar));

    // Middle grey as the active colour space stores it: 0.5 in gamma space is about 0.214 in
    // linear light.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? std::pow(0.5260664f, 2.4f) : 0.5f;
    values.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

void Camera::StandaloneSetup()
{
    // Binds the target but neither prepares the image filters nor saves the earlier state, so the
    // device and the current camera stay on this camera afterwards.
    GetRenderManager().SetCurrentCamera(GetInstanceID());
    SetupRender(kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

// Rendering.

void Camera::Render(CullResults& cullResults, int renderFlags)
{
    if (!IsValidToRender())
        return;
    // Scripts run during DoRender and may ask for this camera again. A nested render would share
    // the render loop, the filter targets and the depth textures with the outer one, so it is
    // refused.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camear.CopyFrom) if you wish to do this.", this);
        return;
    }
    // From here to the reset below there must be no early return: a flag left set would make each
    // later render of this camera stop at the warning.
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // Distance moved since this camera's previous render, scaled by the inverse frame time. A
    // second render from the same place gives zero velocity, because the last position is updated
    // each time.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;

    // The camera has to be current before the depth textures are made, as their size is taken from
    // the current camera. The full set-up follows them, because they activate targets of their own
    // and run a bare set-up that resets the camera's current target.
    GetRenderManager().SetCurrentCamera(GetInstanceID());
    UpdateDepthTextures(cullResults);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(cullResults, nullptr, renderFlags);

    // Standalone renders finish even on a disabled camera. Otherwise the enabled state is asked
    // again here and once more below, since a script run in between can have changed it.
    if ((renderFlags & kRenderFlagStandalone) || GetEnabled())
    {
        if (cullResults.shaderReplaceData.replacementShader == nullptr)
            DoRenderPostLayers();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // The filters are done with their temporary targets, so the camera points at its own target
    // again before the GUI is drawn.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    if (((renderFlags & kRenderFlagStandalone) || GetEnabled()) && (renderFlags & kRenderFlagExplicitShaderReplace) == 0)
        DoRenderGUILayer();

    // Cleaning up comes last, so the depth textures remain available to the image filters and the
    // GUI layer before they go back to the pool.
    ClearIntermediateRenderers(0);
    CleanupAfterRenderLoop(*m_RenderLoop);
    CleanupDepthTextures();
}

void Camera::DoRender(CullResults& cullResults, PerformRenderFunction* callback, int renderFlags)
{
    if (!IsValidToRender())
        return;
    PROFILER_AUTO(gDrawingProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("Drawing");
    // A render with an explicit replacement shader runs without the script messages; Render uses
    // the same flag to leave out the GUI layer.
    const bool sendMessages = (renderFlags & kRenderFlagExplicitShaderReplace) == 0;
    if (sendMessages)
        SendCameraMessage(*this, kPreRender);
    // A callback takes the place of the built-in loop entirely, but still runs between the two
    // messages and inside the profile event.
    if (callback != nullptr)
        callback(*this, *m_RenderLoop, cullResults);
    else
        DoRenderLoop(*m_RenderLoop, cullResults.sceneCullParameters.renderPath, cullResults);
    if (sendMessages)
        SendCameraMessage(*this, kPostRender);
    // Drawing can leave normal normalization switched on, and this stops it reaching whatever is
    // drawn next.
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    device.EndProfileEvent();
}

void Camera::DoRenderGUILayer()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    GUILayer* layer = gameObject != nullptr ? gameObject->GetComponentT<GUILayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

void Camera::DoRenderPostLayers()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    FlareLayer* flareLayer = gameObject != nullptr ? gameObject->GetComponentT<FlareLayer>() : nullptr;
    if (flareLayer != nullptr && flareLayer->GetEnabled())
        FlareManager::Get().RenderFlares();
    // These callbacks run whether or not the camera has a flare layer.
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

// Clearing and the sky.

Korva::Material* Camera::GetSkyboxMaterial() const
{
    // A Skybox component on the camera wins over the scene's settings, but one that is disabled or
    // has no material falls through to them. The result may be null, and callers have to allow for
    // that.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (Skybox* skybox = gameObject != nullptr ? gameObject->GetComponentT<Skybox>() : nullptr)
    {
        if (skybox->GetEnabled())
            if (Korva::Material* material = skybox->GetMaterial())
                return material;
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::Clear()
{
    Korva::Material* sky = GetSkyboxMaterial();
    unsigned flags;
    switch (m_ClearFlags)
    {
        case kSkybox:
            // The sky is about to cover the colour, so only depth and stencil need clearing.
            // Without a sky material the background colour has to be cleared as well, or the old
            // picture would remain.
            flags = sky != nullptr ? kClearDepthStencil : kClearAll;
            break;
        case kDepthOnly:
            flags = kClearDepthStencil;
            break;
        case kDontClear:
            flags = 0;
            break;
        default:
            flags = kClearAll;
            break;
    }
    if (flags != 0)
        ClearFramebuffer(flags, GetRenderRectangle(), m_BackGroundColor);
    if (m_ClearFlags == kSkybox && sky != nullptr)
        Skybox::RenderSkybox(sky, *this);
}

void Camera::ClearNoSkybox(bool colorOnly)
{
    // A skybox clear clears everything here: the sky is drawn after the opaque geometry.
    unsigned flags = m_ClearFlags == kDepthOnly ? kClearDepthStencil : m_ClearFlags == kDontClear ? 0 : kClearAll;
    // Masking with the colour bit turns a full clear of 7 into 1 and a depth-only clear of 6 into
    // 0, so a depth-only camera then clears nothing.
    if (colorOnly)
        flags &= kClearColor;
    if (flags != 0)
        ClearFramebuffer(flags, GetRenderRectangle(), GammaToActiveColorSpace(m_BackGroundColor));
}

void Camera::RenderSkybox()
{
    // Completes ClearNoSkybox for cameras that clear to the sky; with no material the cleared
    // background colour stays visible.
    if (m_ClearFlags != kSkybox)
        return;
    if (Korva::Material* sky = GetSkyboxMaterial())
        Skybox::RenderSkybox(sky, *this);
}

void ClearWithSkybox(bool clearDepth, Camera* camera)
{
    if (camera == nullptr)
        return;
    Korva::Material* sky = camera->GetSkyboxMaterial();
    // Without a sky the whole call does nothing, and depth is not cleared even when asked for.
    if (sky == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The matrices are set here so that the call does not depend on an earlier set-up of this
    // camera. They are not put back afterwards.
    device.SetProjectionMatrix(camera->GetProjectionMatrix());
    device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetClippingPlaneShaderProps();
    if (clearDepth)
    {
        // The colour is only there to fill the parameter: the flags leave out the colour bit.
        const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        GraphicsHelper::Clear(kClearDepthStencil, black, 1.0f, 0);
    }
    Skybox::RenderSkybox(sky, *camera);
}

// Depth textures.

Shader* Camera::GetCameraDepthTextureShader()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr("Hidden/Camera-DepthTexture")) : nullptr;
    // A missing registry, a missing shader and an unsupported one all give null, on which
    // RenderDepthTexture gives up without touching the pool.
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

Shader* Camera::GetCameraDepthNormalsTextureShader()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr("Hidden/Camera-DepthNormalTexture")) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void Camera::UpdateDepthTextures(const CullResults& cullResults)
{
    // The keyword is global, so it is switched off first to keep an earlier camera's choice from
    // carrying over. The pre-pass path switches it on before the capability tests below can
    // return; other paths get it only once a depth texture is really going to be made.
    const ShaderKeyword softParticles = keywords::Create("SOFTPARTICLES_ON");
    g_ShaderKeywords.Disable(softParticles);
    const QualitySetting* quality = CurrentQuality();
    const bool softParticlesOn = quality != nullptr && quality->softParticles;
    const RenderingPath path = CalculateRenderingPath();
    if (softParticlesOn && path == kRenderPathPrePass)
        g_ShaderKeywords.Enable(softParticles);

    // A local copy is adjusted, so the mode chosen for the camera survives a change of rendering
    // path.
    int mode = m_DepthTextureMode;
    if (path == kRenderPathPrePass)
    {
        // The deferred path makes the depth texture itself only where the device lets its
        // lighting pass write one, which no device here does; it always supplies the normals.
        mode |= kDepthTextureDepth;
        mode &= ~kDepthTextureDepthNormals;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (mode == 0 || !RenderTexture::IsEnabled() || caps.shaderLevel < 20 || !SupportsRenderTextureFormat(kRTFormatDepth))
        return;
    if (softParticlesOn && (mode & kDepthTextureDepth))
        g_ShaderKeywords.Enable(softParticles);
    if (!IsValidToRender())
        return;

    if (mode & kDepthTextureDepth)
    {
        PROFILER_AUTO(gUpdateDepthTextureProfile, this);
        GetGfxDevice().BeginProfileEvent("UpdateDepthTexture");
        // Pixels that no object covers keep the clear colour, and white stands for the greatest
        // depth.
        RenderDepthTexture(cullResults, m_DepthTexture, kRTFormatDepth, GetCameraDepthTextureShader(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), "_CameraDepthTexture");
        GetGfxDevice().EndProfileEvent();
    }
    if ((mode & kDepthTextureDepthNormals) && path != kRenderPathPrePass)
    {
        PROFILER_AUTO(gUpdateDepthNormalsTextureProfile, this);
        GetGfxDevice().BeginProfileEvent("UpdateDepthNormalsTexture");
        RenderDepthTexture(cullResults, m_DepthNormalsTexture, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(), ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), "_CameraDepthNormalsTexture");
        GetGfxDevice().EndProfileEvent();
    }
}

void Camera::RenderDepthTexture(const CullResults& cullResults, RenderTexture*& texture, RenderTextureFormat format, Shader* shader, const ColorRGBAf& clearColor, const char* propertyName)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    // The GPU profiler section is global. It is put back at the end, also when no texture could be
    // had.
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = 3;
    // A texture left over from an earlier update goes back to the pool before the reference is
    // overwritten, otherwise nothing would release it. The parameter refers to the camera's own
    // field, so CleanupDepthTextures finds the new one.
    if (texture != nullptr)
        pool->ReleaseTempBuffer(texture);
    // A size of -1 takes the current camera's pixel rectangle.
    texture = pool->GetTempBuffer(-1, -1, kDepthFormat16, format, 0, kRTReadWriteLinear, 1);
    if (texture != nullptr)
    {
        RenderTexture::SetActive(texture);
        const float color[4] = { clearColor.r, clearColor.g, clearColor.b, clearColor.a };
        GraphicsHelper::Clear(kClearAll, color, 1.0f, 0);
        // With no flags this sets the camera's matrices and shader values but keeps the texture
        // just activated as the target.
        SetupRender(0);
        // Draws the culled nodes again with the depth shader, choosing its subshader by each
        // object's RenderType tag.
        RenderSceneShaderReplacement(cullResults.nodes, shader, KorvaStr("RenderType"));
        GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
        // Published once it has been drawn, so that shaders in the main render can sample it by
        // name. When no texture was available the global keeps its earlier value.
        texture->SetGlobalProperty(Tintcraft::FastPropertyName(propertyName));
    }
    g_CurrentGPUSection = savedSection;
}

void Camera::CleanupDepthTextures()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr)
    {
        if (m_DepthTexture != nullptr)
            pool->ReleaseTempBuffer(m_DepthTexture);
        if (m_DepthNormalsTexture != nullptr)
            pool->ReleaseTempBuffer(m_DepthNormalsTexture);
    }
    // Cleared even when there is no pool, so that a later render cannot release the same textures
    // again.
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
}

// Renders scripts ask for.

void Camera::StoreRenderState(CameraRenderOldState& state) const
{
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(state.viewport);
    RenderTexture* active = RenderTexture::GetActive();
    // Kept as instance IDs and not as pointers, because scripts run during the render may destroy
    // the texture or the camera. 0 stands for none.
    state.activeRenderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    Camera* current = GetRenderManager().GetCurrentCameraPtr();
    state.cameraID = current != nullptr ? current->GetInstanceID() : 0;
    state.worldMatrix = Matrix4x4f(device.GetWorldMatrix());
    state.viewMatrix = Matrix4x4f(device.GetViewMatrix());
    state.projectionMatrix = Matrix4x4f(device.GetProjectionMatrix());
}

void Camera::RestoreRenderState(const CameraRenderOldState& state) const
{
    RenderManager& renderManager = GetRenderManager();
    renderManager.SetCurrentCamera(state.cameraID);
    // Setting the earlier camera up again brings back its shader values and the render manager's
    // viewport. It also overwrites the device matrices, so the saved ones have to be set after it.
    // If the camera is gone, no camera is current.
    if (Camera* camera = renderManager.GetCurrentCameraPtr())
        camera->SetupRender(0);
    else
        renderManager.SetCurrentCamera(0);
    // A texture destroyed in the meantime looks up as null, which makes the screen the target.
    RenderTexture* texture = state.activeRenderTextureID != 0 ? dynamic_instanceID_cast<RenderTexture*>(state.activeRenderTextureID) : nullptr;
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    device.SetViewMatrix(state.viewMatrix.GetPtr());
    device.SetWorldMatrix(state.worldMatrix.GetPtr());
    device.SetProjectionMatrix(state.projectionMatrix);
    SetClippingPlaneShaderProps();
}

void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const KorvaStr& replacementTag)
{
    PROFILER_AUTO(gStandaloneRenderProfile, this);
    RenderManager::UpdateAllRenderers();
    const bool keepState = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    CameraRenderOldState state;
    // Saved before this camera becomes current, or the record would name this camera instead of
    // the earlier one.
    if (keepState)
        StoreRenderState(state);
    GetRenderManager().SetCurrentCamera(GetInstanceID());
    // An aspect that follows the target may be out of date, and culling depends on it, so it is
    // refreshed first.
    if (m_ImplicitAspect)
        ResetAspect();

    CullResults cullResults;
    StandaloneCull(replacementShader, replacementTag, cullResults);

    GfxDevice& device = GetGfxDevice();
    bool frameBegun = false;
    // A device that cannot draw makes the render do nothing.
    if (!BeginDeviceFrameIfNeeded(device, frameBegun))
        return;
    // A replacement shader adds the flag that silences the script messages and the GUI layer for
    // this render.
    Render(cullResults, renderFlags | kRenderFlagStandalone | (replacementShader != nullptr ? kRenderFlagExplicitShaderReplace : 0));
    // The restore sets device state, so it happens before a frame opened here is ended.
    if (keepState)
        RestoreRenderState(state);
    if (frameBegun)
        device.EndFrame();
}

bool Camera::StandaloneRenderToCubemap(RenderTexture* cubeTexture, int faceMask)
{
    if (cubeTexture == nullptr || cubeTexture->GetDimension() != kTexDimCUBE)
    {
        ErrorStringObject("Render texture must be a cubemap", this);
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || !caps.hasRenderToCubemap || caps.noCameraRenderToCubemap)
        return false;
    // The cube texture serves both as the camera's target and as the surface drawn to. The null
    // cubemap selects direct drawing without reading pixels back.
    return RenderToCubemapFaces(cubeTexture, cubeTexture, nullptr, faceMask);
}

bool Camera::StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        ErrorStringObject("Cubemap is null", this);
        return false;
    }
    if (cubemap->GetTextureFormat() != kTexFormatRGB24 && cubemap->GetTextureFormat() != kTexFormatARGB32)
    {
        ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", this);
        return false;
    }
    if (!GetGraphicsCaps().hasRenderToTexture)
        return false;
    RenderManager::UpdateAllRenderers();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    const int size = cubemap->GetDataWidth();
    // One square texture the size of a face serves all six in turn, its pixels being copied out
    // after each.
    RenderTexture* faceTexture = pool != nullptr ? pool->GetTempBuffer(size, size, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteDefault, 1) : nullptr;
    if (faceTexture == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", this);
        return false;
    }
    const bool rendered = RenderToCubemapFaces(nullptr, faceTexture, cubemap, faceMask);
    // Released whether or not the faces were drawn. The image data is updated once after the last
    // face, and only on success.
    pool->ReleaseTempBuffer(faceTexture);
    if (rendered)
    {
        cubemap->SetStoredColorSpace(kTexColorSpaceSRGB);
        cubemap->UpdateImageData();
    }
    return rendered;
}

bool Camera::RenderToCubemapFaces(RenderTexture* cubeTexture, RenderTexture* faceTexture, Cubemap* cubemap, int faceMask)
{
    PROFILER_AUTO(gRenderToCubemapProfile, this);
    GfxDevice& device = GetGfxDevice();
    CameraRenderOldState state;
    StoreRenderState(state);
    GetRenderManager().SetCurrentCamera(GetInstanceID());

    // The field of view, the aspect and the rendering path changed below have no restoring line of
    // their own; they rely on the settings saved here.
    const CameraTemporarySettings saved = GetTemporarySettings();
    RenderTexture* savedTarget = GetTargetTexture();
    SetTargetTexture(faceTexture);
    // Six square views of 90 degrees meet exactly at their edges and together cover every
    // direction.
    SetFov(90.0f);
    SetAspect(1.0f);
    if (CalculateRenderingPath() == kRenderPathPrePass)
        m_RenderingPath = kRenderPathForward;

    // Puts the camera and the device back; the cube texture keeps its last face.
    auto restore = [&]() {
        // The order matters: RestoreRenderState may set up this very camera again, so its view,
        // settings and target must already be back.
        ResetWorldToCameraMatrix();
        SetTemporarySettings(saved);
        SetTargetTexture(savedTarget);
        RestoreRenderState(state);
    };

    bool frameBegun = false;
    if (!BeginDeviceFrameIfNeeded(device, frameBegun))
    {
        restore();
        return false;
    }
    // Switched on only after the early return above, so each path that sets it also reaches the
    // line that switches it off.
    device.SetUserBackfaceMode(true);
    const Vector3f position = GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        // Bit n selects face n: 63 draws all six, while 5 draws faces 0 and 2. Faces left out keep
        // their contents.
        if ((faceMask & (1 << face)) == 0)
            continue;
        const float(*basis)[3] = kCubemapFaceBases[face];
        Matrix4x4f worldToCamera;
        // Applied to a direction, each basis vector gives one output component by a dot product.
        // On face 0 a point one unit along +x from the camera comes out as (0, 0, -1).
        worldToCamera.SetOrthoNormalBasisInverse(Vector3f(basis[0][0], basis[0][1], basis[0][2]), Vector3f(basis[1][0], basis[1][1], basis[1][2]), Vector3f(basis[2][0], basis[2][1], basis[2][2]));
        worldToCamera.Translate(-position);
        SetWorldToCameraMatrix(worldToCamera);
        if (cubemap == nullptr)
        {
            // Stored as well as passed on, because SetupRender reads the field whenever it binds a
            // cube target again.
            m_CurrentTargetFace = face;
            RenderTexture::SetActive(cubeTexture, 0, (CubemapFace)face);
        }
        else
        {
            RenderTexture::SetActive(faceTexture);
        }
        CullResults cullResults;
        // Each face looks another way, so it needs culling of its own.
        StandaloneCull(nullptr, KorvaStr(), cullResults);
        Render(cullResults, kRenderFlagStandalone);
        if (cubemap != nullptr)
        {
            const int size = cubemap->GetDataWidth();
            // Has to happen before the next face, which draws over the same texture.
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
    }
    restore();
    device.SetUserBackfaceMode(false);
    if (frameBegun)
        device.EndFrame();
    return true;
}
