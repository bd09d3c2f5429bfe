// The lighting pass of the deferred loop: one screen-space shape per active light (sphere,
// pyramid or screen rectangle) drawn with the built-in lighting shader into the light buffer,
// limited by the base pass's stencil bits and, for lights wholly in the depth range, by a
// two-sided stencil test of the light's volume.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Both markers time CPU work: this one wraps the whole lighting pass, the next one a single light,
// with the light itself passed as the object it is recorded for.
ProfilerInformation gPrePassLightingProfile("RenderPrePass.Lighting", kProfilerRender);
ProfilerInformation gPrePassLightProfile("RenderPrePass.Light", kProfilerRender);

enum { kGPUSectionDeferredLighting = 5 };

const char kLightShaderName[] = "Hidden/Internal-PrePassLighting";
const char kCollectShaderName[] = "Hidden/Internal-PrePassCollectShadows";
// The order must match the enum below, because LightMesh, s_LightMeshIDs and the loading loop in
// PrepareDeferredLightPassResources share the same index.
const char* const kLightMeshNames[3] = { "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx" };
enum { kMeshIcosahedron = 0, kMeshIcosphere = 1, kMeshPyramid = 2 };

PPtr<Korva::Material> s_LightMaterial;
PPtr<Korva::Material> s_CollectMaterial;
// Instance IDs rather than pointers, with 0 for a mesh not found yet. The object is looked up
// again at each use, so a mesh that has been unloaded shows up as null instead of as a dangling
// pointer.
int s_LightMeshIDs[3] = { 0, 0, 0 };

struct LightPassNames
{
    Tintcraft::FastPropertyName lightPos, lightDir, lightColor, lightTexture0, lightAsQuad, shadowMapTexture, lightTextureB0, cameraDepthTexture, cameraNormalsTexture;
};
LightPassNames gNames;

// Interned on first use: the name table exists only once the shader library started.
const LightPassNames& Names()
{
    // lightPos stands for the whole set: once it is valid the block is skipped for good. A new
    // name therefore has to be initialized inside this block, next to the others.
    if (!gNames.lightPos.IsValid())
    {
        gNames.lightPos.Init("_LightPos");
        gNames.lightDir.Init("_LightDir");
        gNames.lightColor.Init("_LightColor");
        gNames.lightTexture0.Init("_LightTexture0");
        gNames.lightAsQuad.Init("_LightAsQuad");
        gNames.shadowMapTexture.Init("_ShadowMapTexture");
        gNames.lightTextureB0.Init("_LightTextureB0");
        gNames.cameraDepthTexture.Init("_CameraDepthTexture");
        gNames.cameraNormalsTexture.Init("_CameraNormalsTexture");
    }
    return gNames;
}

Mesh* LightMesh(int which)
{
    // Gives null for a mesh that is not loaded. PrepareDeferredLightPassResources uses that to
    // decide what to load, and RenderLightGeom to skip the draw.
    return dynamic_instanceID_cast<Mesh*>(s_LightMeshIDs[which]);
}

// Builds a state with the same compare and operations for front and back faces, so the result does
// not depend on which side of a light's shape is drawn. The reference value is not part of the
// state; callers pass it to SetStencilState, which lets one state serve several references.
DeviceStencilState* MakeStencilState(bool enable, int readMask, int writeMask, int compare, int pass, int fail, int depthFail)
{
    GfxStencilState desc;
    // Clears the fields not set below, which would otherwise hold whatever was on the stack. The
    // raster, depth and blend descriptions below are cleared for the same reason.
    std::memset(&desc, 0, sizeof(desc));
    desc.stencilEnable = enable ? 1 : 0;
    desc.readMask = (uint8_t)readMask;
    desc.writeMask = (uint8_t)writeMask;
    desc.stencilFuncFront = desc.stencilFuncBack = (uint8_t)compare;
    desc.stencilPassOpFront = desc.stencilPassOpBack = (uint8_t)pass;
    desc.stencilFailOpFront = desc.stencilFailOpBack = (uint8_t)fail;
    desc.stencilZFailOpFront = desc.stencilZFailOpBack = (uint8_t)depthFail;
    return GetGfxDevice().CreateStencilState(desc);
}

void SetRasterAndDepth(int cullMode, int depthFunc)
{
    GfxDevice& device = GetGfxDevice();
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    raster.cullMode = cullMode;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    std::memset(&depth, 0, sizeof(depth));
    // Light shapes are only tested against depth. If they wrote it, they would replace the scene
    // depth that the following lights compare with.
    depth.depthWrite = 0;
    depth.depthFunc = (uint8_t)depthFunc;
    device.SetDepthState(device.CreateDepthState(depth));
}

void SetColorWrites(bool on)
{
    GfxDevice& device = GetGfxDevice();
    GfxBlendState blend;
    std::memset(&blend, 0, sizeof(blend));
    blend.srcBlend = blend.srcBlendAlpha = 1;
    // The mask has one bit for each of the four color channels, so 15 writes them all and 0 leaves
    // the light buffer untouched while the stencil is still updated.
    blend.renderTargetWriteMask = on ? 15 : 0;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
}

// The light's matrix without scale: position in the fourth column, direction in the third.
Matrix4x4f LightMatrixNoScale(const Light& light)
{
    // A light without a game object or transform falls back to identity, which puts it at the
    // origin, pointing along positive z.
    const Transform* transform = light.GetGameObjectPtr() != nullptr ? light.GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
}

// The light's shape on the screen: a mesh enclosing its volume, or a rectangle at the near plane
// whose vertices carry the camera-space view rays.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& activeLight, const Vector3f& lightPos, const Matrix4x4f& lightMatrix, bool renderAsQuad)
{
    const Light& light = *activeLight.light;
    GfxDevice& device = GetGfxDevice();
    ChannelAssigns positionOnly;
    positionOnly.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (!renderAsQuad && light.GetType() == kLightPoint)
    {
        // The rectangle is in viewport units, so a light taller than a quarter of the view gets
        // one sphere mesh and a smaller one the other. Both are scaled by the light's range below.
        Mesh* mesh = LightMesh(activeLight.screenRect.height > 0.25f ? kMeshIcosphere : kMeshIcosahedron);
        if (mesh == nullptr)
            return;
        Matrix4x4f matrix;
        matrix.SetTranslate(lightPos);
        const float range = light.GetRange();
        // Writing the diagonal after SetTranslate gives scale and translation in one matrix
        // without a multiplication. A sphere has no orientation, so the light's rotation is not
        // needed.
        matrix.Get(0, 0) = range;
        matrix.Get(1, 1) = range;
        matrix.Get(2, 2) = range;
        DrawUtil::DrawMesh(positionOnly, *mesh, matrix, -1);
        return;
    }
    if (!renderAsQuad && light.GetType() == kLightSpot)
    {
        Mesh* mesh = LightMesh(kMeshPyramid);
        if (mesh == nullptr)
            return;
        const float range = light.GetRange();
        // Dividing by the cotangent multiplies by the tangent of the half angle, which gives the
        // half width of the cone at its far end. With a range of 10, a 90 degree spot has a
        // cotangent of 1 and a side of 10; a narrower spot with a cotangent of 2 has a side of 5.
        const float side = range / light.GetCotanHalfSpotAngle();
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, range));
        Matrix4x4f matrix;
        // The scale is applied first, in the light's own space, and the light matrix then rotates
        // and moves the pyramid. This relies on lightMatrix having no scale, or the range would be
        // scaled twice.
        MultiplyMatrices4x4(&lightMatrix, &scale, &matrix);
        DrawUtil::DrawMesh(positionOnly, *mesh, matrix, -1);
        return;
    }

    Camera& camera = *context.camera;
    // Must live until the quad is drawn: LoadFullScreenOrthoMatrix replaces the view and
    // projection, and the next light's mesh needs the camera's matrices again.
    DeviceViewProjMatricesState savedMatrices;
    // Slightly beyond the near plane, so that rounding does not put the ray's end point in front
    // of it. With a near distance of 0.3 this is 0.3003.
    const float z = camera.GetNear() * 1.001f;
    const Rectf& r = activeLight.screenRect;
    // Clockwise on screen, a front face under the back-face culling of the lighting pass.
    const float corners[4][2] = { { r.x, r.y }, { r.x, r.y + r.height }, { r.x + r.width, r.y + r.height }, { r.x + r.width, r.y } };
    LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), false);
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], z));
        // The normal channel carries the view ray, not a surface normal. It has to be set before
        // ImmediateVertex, which emits the vertex with the current attributes. Normalization is
        // switched off by RenderLighting, and again after a shadow map, because the length of the
        // ray matters.
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// 2: baked only or an area light; 0: not baked this time; else the light's own mode.
int LightmappingClass(const Light& light)
{
    // The result selects the stencil passes in RenderLight. The area test comes first, so an area
    // light is class 2 even if it was not baked; a light set to a baked mode but not yet baked is
    // class 0 and is drawn like a realtime light.
    if (light.GetType() == kLightArea)
        return 2;
    if (!light.GetActuallyLightmapped())
        return 0;
    return light.GetLightmapping();
}

// The collection material, made on first use like the light material.
Korva::Material* CollectMaterial()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr(kCollectShaderName)) : nullptr;
    if (shader == nullptr)
    {
        ErrorString(Format("Deferred lighting: the built-in shader \"%s\" is missing; directional shadows are not drawn", kCollectShaderName));
        return nullptr;
    }
    Korva::Material* material = s_CollectMaterial;
    // A material built for another shader object is destroyed before it is replaced; otherwise it
    // would stay allocated with nothing left pointing to it.
    if (material == nullptr || material->GetShader() != shader)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        s_CollectMaterial = Korva::Material::CreateMaterial(*shader, 13);
        material = s_CollectMaterial;
    }
    return material;
}

// Turns a directional light's shadow map into a screen-space shadow term by drawing one
// full-screen quad over the camera depth. Consumes the shadow map; returns the collected texture
// (blurred for soft shadows) or null.
RenderTexture* CollectDirectionalShadow(const RenderLoopContext& context, const Light& light, ShadowType shadowType, RenderTexture* shadowMap)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    Korva::Material* material = CollectMaterial();
    SetShadowsKeywords(kLightDirectional, shadowType, false, false);
    RenderTexture* collected = material != nullptr ? pool.GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1) : nullptr;
    // Both ways of failing end here: no material or buffer, and a buffer that could not be created
    // on the device. The shadow map is released on this path too, so the caller must not touch it
    // after the call whatever the result.
    if (collected == nullptr || (!collected->IsCreated() && !collected->Create()))
    {
        if (collected != nullptr)
            pool.ReleaseTempBuffer(collected);
        pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(collected);
    const float clearColor[4] = { 1.0f, 0.0f, 1.0f, 0.0f };
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    // The near and far values of -1 and 100 leave room for the quad's vertices, which lie at a
    // depth of 0.1.
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
    // The shadow map has to be on the material before SetPass, which applies the material's
    // properties to the device for the quad that follows.
    material->SetTexture(Names().shadowMapTexture, shadowMap);
    material->SetPass(0);

    // The per-vertex view rays reach the far plane in the camera transform's space.
    Camera& camera = *context.camera;
    const Transform* eye = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
    const Matrix4x4f worldToEye = eye != nullptr ? eye->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    const float corners[4][2] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        // The far plane corner goes to world space and back into the camera transform's space,
        // without the transform's scale. Interpolated over the quad, these rays let a shader
        // rebuild a position from depth: a pixel at half the far distance lies at half its ray.
        const Vector3f ray = worldToEye.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar())));
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    // Released only after the quad that samples it has been drawn. From here on only the collected
    // texture is in use.
    pool.ReleaseTempBuffer(shadowMap);

    SetShadowsKeywords(kLightDirectional, shadowType, true, true);
    if (shadowType == kShadowSoft && GetSoftShadowsEnabled())
    {
        const ShadowSettings& settings = light.GetShadowSettings();
        // The blur takes over the collected texture and returns the one to use instead, so the old
        // pointer is overwritten rather than kept next to the new one.
        collected = BlurScreenShadowMap(collected, shadowType, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
    }
    return collected;
}

// Renders the light's shadow map before the light is drawn and sets the values its receivers
// read it through. Returns the texture the light pass samples (the screen-space term for a
// directional light), which the caller releases, or null when the light draws unshadowed.
RenderTexture* RenderLightShadowMap(const RenderLoopContext& context, const ActiveLight& activeLight, const MinMaxAABB& receiverBounds, int shadowQuality)
{
    if (context.shadowCullData == nullptr)
        return nullptr;
    const Light& light = *activeLight.light;
    const LightType type = light.GetType();
    ShadowType shadowType = light.GetShadows();
    // Quality level 1 permits hard shadows only, so soft ones are downgraded here. Level 0 does
    // not get this far, since RenderLight skips shadows entirely for it.
    if (shadowQuality == 1 && shadowType != kShadowNone)
        shadowType = kShadowHard;
    SetShadowsKeywords(type, shadowType, false, true);

    ShadowCameraData cameraData(*context.shadowCullData);
    Matrix4x4f matrices[kMaxShadowCascades];
    RenderTexture* shadowMap = RenderShadowMaps(cameraData, activeLight, receiverBounds, false, matrices);
    if (shadowMap == nullptr)
        return nullptr;

    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    // Stored as one minus the strength: a strength of 0.8 is passed as 0.2. It is set here because
    // the directional collection below already draws with it; RenderLight writes the same
    // parameter again, with the fade values, before the light itself is drawn.
    params.SetVectorParam(kShaderVecLightShadowData, Vector4f(1.0f - light.GetShadowSettings().m_Strength, 0.0f, 0.0f, 0.0f));
    // Each light type needs more than the one before. A point light needs no world-to-shadow
    // matrix, a spot light needs the first one, and a directional light needs the matrices, split
    // distances and split spheres of its cascades, all set before the collection quad reads them.
    if (type == kLightPoint)
        return shadowMap;
    params.SetMatrixParam(kShaderMatWorldToShadow, matrices[0]);
    if (type != kLightDirectional)
        return shadowMap;
    SetCascadedShadowShaderParams(matrices, cameraData.splitDistances, cameraData.splitSphereCentersAndSquaredRadii);
    return CollectDirectionalShadow(context, light, shadowType, shadowMap);
}

// Draws one light into the light buffer. It sets the light's color, matrix and cookie, renders its
// shadow map if it has one, marks the pixels inside its volume where possible, and draws its shape
// once or twice depending on how it was baked. The buffer is created by the first light to get
// here, so a view without lights does not pay for a full-size one. The return value is non-null
// only for the main light with a shadow texture, and that texture then belongs to the caller.
RenderTexture* RenderLight(const RenderLoopContext& context, int shadowQuality, int lightmapsMode, RenderTexture*& lightBuffer, RenderTexture* cameraTarget,
    DeviceStencilState* noStencil, const MinMaxAABB& receiverBounds, const Vector4f& lightFade, const LightingLayers& layers, const ActiveLight& activeLight, bool isMainLight)
{
    Light& light = *activeLight.light;
    Camera& camera = *context.camera;
    PROFILER_AUTO(gPrePassLightProfile, &light);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("RenderPrePass.Light");
    const LightPassNames& names = Names();
    Korva::Material* material = s_LightMaterial;
    const bool hdr = camera.GetUsingHDR();
    const LightType type = light.GetType();

    const int lightmappingClass = LightmappingClass(light);
    const Matrix4x4f lightMatrix = LightMatrixNoScale(light);
    const Vector3f lightPos = lightMatrix.GetPosition();
    const Vector3f lightDir = lightMatrix.GetAxisZ();

    if (lightBuffer == nullptr)
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        lightBuffer = pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, hdr ? device.GetDefaultHDRRTFormat() : kRTFormatARGB32, 0, kRTReadWriteLinear, 1) : nullptr;
        if (lightBuffer == nullptr || !lightBuffer->Create())
        {
            device.EndProfileEvent();
            return nullptr;
        }
        lightBuffer->SetFilterMode(0);
        RenderSurfaceHandle color = lightBuffer->GetColorSurfaceHandle();
        // The light buffer is bound together with the depth surface of the base pass, because the
        // depth and stencil tests below read what that pass left there. Clearing only the color
        // keeps it intact.
        RenderTexture::SetActive(1, &color, PrePassTargetDepthSurface(cameraTarget), lightBuffer, 0, kCubeFaceUnknown, 4u);
        const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        // The clear color stands for no light: black with HDR, white without. The small substitute
        // buffer at the end of RenderLighting has to use the same convention.
        device.Clear(kGfxClearColor, hdr ? black : white, 1.0f, 0);
    }

    light.SetLightKeyword();
    const ColorRGBAf color = GammaToActiveColorSpace(light.GetColor());
    // The factor of 2 means an intensity of 0.5 passes the color on unchanged, and an intensity of
    // 1 doubles it.
    const float colorScale = light.GetIntensity() * 2.0f;
    Tintcraft::PropertySheet* globals = Tintcraft::g_GlobalProperties;
    if (globals != nullptr)
        globals->SetVector(names.lightColor, color.r * colorScale, color.g * colorScale, color.b * colorScale, color.a * colorScale);

    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    if (type == kLightSpot)
    {
        Matrix4x4f translate, perspective, scale, temp, temp2;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        perspective.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        // Read from right to left, the product takes a world position into light space, halves and
        // flips x and y, applies the spot's perspective and shifts by one half. After the divide
        // by w, the cross-section of the cone covers 0 to 1 in the cookie texture.
        MultiplyMatrices4x4(&translate, &perspective, &temp);
        MultiplyMatrices4x4(&temp, &scale, &temp2);
        MultiplyMatrices4x4(&temp2, &worldToLight, &params.GetWritableMatrixParam(kShaderMatLightMatrix));
    }
    else if (type == kLightDirectional && light.GetCookie() != nullptr)
    {
        Matrix4x4f translate, scale, temp;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        // With a cookie size of 10, light-space x from -5 to 5 is scaled to -0.5 to 0.5 and then
        // shifted to 0 to 1, so one copy of the cookie spans 10 units. A size of 0 falls back to a
        // scale of 1 to avoid dividing by zero.
        const float inverseSize = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
        scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
        MultiplyMatrices4x4(&translate, &scale, &temp);
        MultiplyMatrices4x4(&temp, &worldToLight, &params.GetWritableMatrixParam(kShaderMatLightMatrix));
    }
    else if (type == kLightPoint && light.GetCookie() != nullptr)
        params.SetMatrixParam(kShaderMatLightMatrix, worldToLight);

    if (Texture* cookie = light.GetCookie())
        material->SetTexture(names.lightTexture0, cookie);
    else if (type == kLightSpot)
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        if (Texture* spotCookie = settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr)
            material->SetTexture(names.lightTexture0, spotCookie);
    }

    // A shape that crosses both the near and the far plane would be clipped on both sides, so
    // neither its front nor its back faces could be relied on to cover the pixels. The screen
    // rectangle is used instead, as it is for directional lights, which have no volume.
    const bool renderAsQuad = type == kLightDirectional || (activeLight.intersectsNear && activeLight.intersectsFar);
    if (globals != nullptr)
    {
        globals->SetFloat(names.lightAsQuad, renderAsQuad ? 1.0f : 0.0f);
        const float range = light.GetRange();
        // The fourth component is the inverse square of the range, so a squared distance times it
        // runs from 0 at the light to 1 at its edge. A range of 10 gives 0.01, and a point 5 units
        // away gives 0.25. A range of 0 is passed as 0 instead of dividing by zero.
        globals->SetVector(names.lightPos, lightPos.x, lightPos.y, lightPos.z, range != 0.0f ? 1.0f / (range * range) : 0.0f);
        globals->SetVector(names.lightDir, lightDir.x, lightDir.y, lightDir.z, 0.0f);
    }
    material->SetTexture(names.lightTextureB0, builtintex::GetAttenuationTexture());

    // Shadows: only lights the culling gave a shadow record, with receivers and shadows allowed.
    RenderTexture* shadowTexture = nullptr;
    if (activeLight.shadowedLight != nullptr && receiverBounds.IsValid() && shadowQuality != 0)
    {
        // Copies, not references: rendering the shadow map changes the device's view and
        // projection, and the light's shape must be drawn with the ones in force now.
        const Matrix4x4f savedView(device.GetViewMatrix());
        const Matrix4x4f savedProjection(device.GetProjectionMatrix());
        device.SetViewMatrix(context.worldToCamera.GetPtr());
        // The stencil test left by the previous light must not cut holes into the shadow map, so
        // it is turned off before the casters are drawn.
        device.SetStencilState(noStencil, 0);
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
        shadowTexture = RenderLightShadowMap(context, activeLight, receiverBounds, shadowQuality);
        if (shadowTexture != nullptr)
        {
            // Half a texel of the shadow texture in each direction, giving four sample offsets at
            // the corners of a one-texel square. For a width of 1024, x is about 0.00049. For a
            // directional light the texture is the collected screen-space one, so the texels are
            // those of the screen.
            const float x = 0.5f / (float)shadowTexture->GetGLWidth();
            const float y = 0.5f / (float)shadowTexture->GetGLHeight();
            params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 0), Vector4f(-x, -y, 0.0f, 0.0f));
            params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 1), Vector4f(x, -y, 0.0f, 0.0f));
            params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 2), Vector4f(-x, y, 0.0f, 0.0f));
            params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 3), Vector4f(x, y, 0.0f, 0.0f));
            material->SetTexture(names.shadowMapTexture, shadowTexture);
        }
        else
            SetNoShadowsKeywords();
        // Also after a failed map: rendering it may have left another target bound.
        RenderSurfaceHandle color = lightBuffer->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, PrePassTargetDepthSurface(cameraTarget), lightBuffer);
        // The target is bound again before the matrices are restored, and the clipping plane
        // values are refreshed last because they depend on the view just set.
        device.SetViewMatrix(savedView.GetPtr());
        device.SetProjectionMatrix(savedProjection);
        SetClippingPlaneShaderProps();
        device.SetNormalizationBackface(kNormalizationDisabled, false);
    }
    else
        SetNoShadowsKeywords();

    // Each entry is the value the not-lightmapped bit must have in that pass. A class 1 light
    // outside lightmaps mode 1 lights only pixels without a lightmap. The two-pass case handles
    // those pixels first and the lightmapped ones second, with different fade values. A class 0
    // light takes one pass and does not compare the bit as a separate case.
    int passMasks[2] = { 0, 0 };
    int passCount = 1;
    if (lightmappingClass == 1 && lightmapsMode != 1)
        passMasks[0] = kStencilMaskNotLightmapped;
    else if (lightmappingClass == 2 || lightmappingClass == 1)
    {
        passMasks[0] = kStencilMaskNotLightmapped;
        passMasks[1] = 0;
        passCount = 2;
    }

    // The test counts faces, so it needs both the front and the back of the shape on screen;
    // clipping by the near or far plane would remove one and upset the count. It is also limited
    // to class 0, which has a single pass, since that pass erases the mark as it draws.
    const bool volumeTest = (type == kLightPoint || type == kLightSpot) && lightmappingClass == 0 && !activeLight.intersectsNear && !activeLight.intersectsFar;
    int layerBits = 0;
    const uint32_t cullingMask = light.GetCullingMask();
    // Collects the stencil bits of layers the light must not reach. A layer with the value -1 has
    // no bit and cannot be excluded here. If layer 9 is missing from the culling mask and maps to
    // bit 4, layerBits gets 0x10.
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layers.layerToStencil[layer] != -1)
            layerBits |= 1 << layers.layerToStencil[layer];

    if (volumeTest)
    {
        // Only to have a valid shader bound while the volume is drawn.
        Korva::Material::GetDefault()->SetPass(0);
        SetColorWrites(false);
        SetRasterAndDepth(prepass::kCullOff, prepass::kCompareLessEqual);
        // The volume bit is inverted wherever a face of the shape lies behind the scene surface.
        // For a surface inside the volume only the back face does, so the bit ends up set. A
        // surface in front of the volume has both faces behind it and flips twice, and one beyond
        // the volume does not flip at all. Culling is off because both faces have to be counted in
        // this one draw.
        device.SetStencilState(MakeStencilState(true, 0xFF, kStencilMaskLightVolume, layerBits == 0 ? prepass::kCompareAlways : prepass::kCompareNotEqual, prepass::kStencilKeep,
                                   prepass::kStencilKeep, prepass::kStencilInvert),
            0xC0 | layerBits);
        RenderLightGeom(context, activeLight, lightPos, lightMatrix, renderAsQuad);
        SetColorWrites(true);
    }

    for (int i = 0; i < passCount; ++i)
    {
        const bool firstFade = lightmappingClass == 0 || i == 0;
        // The z and w fade values go to one parameter or the other: to the shadow data in the
        // first pass and to the lightmap fade in the second. Class 0 lights have just the first
        // form.
        params.SetVectorParam(kShaderVecLightmapFade, firstFade ? Vector4f(lightFade.x, lightFade.y, 0.0f, 0.0f) : lightFade);
        const float strength = light.GetShadowSettings().m_Strength;
        params.SetVectorParam(kShaderVecLightShadowData, firstFade ? Vector4f(1.0f - strength, lightFade.y, lightFade.z, lightFade.w) : Vector4f(1.0f - strength, lightFade.y, 0.0f, 0.0f));

        if (Tintcraft::PropertySheet* properties = material->GetWritableProperties())
            if (Tintcraft::TexEnv* cookieEnv = properties->GetTexEnv(names.lightTexture0))
                cookieEnv->TextureMipBiasChanged(-8.0f);
        // With HDR the shader's second pass is used if it has one; otherwise the first pass serves
        // both cases.
        material->SetPass(material->GetPassCount() >= 2 && hdr ? 1 : 0);

        // Class 0 leaves bit 0x40 out of the comparison, so its single pass accepts pixels with
        // that bit set or clear. The other classes compare it.
        int readMask = lightmappingClass == 0 ? 0x80 : 0xC0;
        if (i == 1 && lightmappingClass != 0)
            readMask |= kStencilMaskBeyondShadowDistance;
        // The layer bits too are compared but absent from the reference, so they must be 0. With
        // layerBits at 0x10, a pixel whose stencil has 0x10 set fails the test and stays unlit by
        // this light.
        readMask |= layerBits;
        int ref = kStencilMaskDeferredObject | passMasks[i];
        if (volumeTest)
        {
            // Accepts only pixels marked by the volume draw. All three operations write zero, and
            // the write mask limits that to the volume bit, so the mark is erased whether the
            // pixel is lit or rejected. The next light depends on finding the bit clear, since its
            // own volume draw inverts it.
            device.SetStencilState(MakeStencilState(true, readMask | kStencilMaskLightVolume, kStencilMaskLightVolume, prepass::kCompareEqual, prepass::kStencilZero,
                                       prepass::kStencilZero, prepass::kStencilZero),
                ref | kStencilMaskLightVolume);
        }
        else
        {
            device.SetStencilState(MakeStencilState(true, readMask, 0xFF, prepass::kCompareEqual, prepass::kStencilKeep, prepass::kStencilKeep, prepass::kStencilKeep), ref);
        }
        // The camera may be inside the volume: draw the back faces behind the surface.
        if (activeLight.intersectsNear && !activeLight.intersectsFar && (type == kLightPoint || type == kLightSpot))
            SetRasterAndDepth(prepass::kCullFront, prepass::kCompareGreater);
        else
            SetRasterAndDepth(prepass::kCullBack, prepass::kCompareLessEqual);
        // The shape must be the same one the volume draw used, or marks outside it would be left
        // for the next light.
        RenderLightGeom(context, activeLight, lightPos, lightMatrix, renderAsQuad);
    }

    RenderTexture* result = nullptr;
    if (shadowTexture != nullptr)
    {
        // The shadow texture is either handed to the caller or returned to the pool here, after
        // the last pass that samples it.
        if (isMainLight)
            result = shadowTexture;
        else if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(shadowTexture);
    }
    device.EndProfileEvent();
    return result;
}
}

// Makes sure the light material and the three meshes are available, and can be called for every
// lighting pass because anything still present is kept. On false, RenderLighting draws no lights
// but still provides a light buffer.
bool PrepareDeferredLightPassResources()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr(kLightShaderName)) : nullptr;
    if (shader == nullptr)
    {
        ErrorString(Format("Deferred lighting: the built-in shader \"%s\" is missing; lights are not drawn", kLightShaderName));
        return false;
    }
    // Made again when the shader it was made with went away.
    Korva::Material* material = s_LightMaterial;
    if (material == nullptr || material->GetShader() != shader)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        s_LightMaterial = Korva::Material::CreateMaterial(*shader, 13);
    }
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    for (int i = 0; i < 3; ++i)
    {
        // A mesh is requested only if its stored ID no longer leads to a live object, so the usual
        // cost is three lookups.
        if (LightMesh(i) != nullptr)
            continue;
        Object* mesh = resources != nullptr ? resources->GetResource(kMeshClassID, kLightMeshNames[i]) : nullptr;
        s_LightMeshIDs[i] = mesh != nullptr ? mesh->GetInstanceID() : 0;
        if (LightMesh(i) == nullptr)
        {
            ErrorString(Format("Deferred lighting: the built-in mesh \"%s\" is missing; lights are not drawn", kLightMeshNames[i]));
            return false;
        }
    }
    return true;
}

// The two materials were created here and are destroyed here. The meshes came from the built-in
// resources, so only their IDs are forgotten. The next call to PrepareDeferredLightPassResources
// finds everything empty and sets it up again.
void CleanupDeferredLightPassResources()
{
    if (Korva::Material* material = s_LightMaterial)
        DestroySingleObject(material);
    s_LightMaterial = PPtr<Korva::Material>();
    if (Korva::Material* material = s_CollectMaterial)
        DestroySingleObject(material);
    s_CollectMaterial = PPtr<Korva::Material>();
    for (int& id : s_LightMeshIDs)
        id = 0;
}

// Runs the lighting pass for one camera. Lights other than the main one are drawn first and the
// main light last, so the shader parameters it sets, such as its shadow matrices, are the ones
// left after the loop. lightBuffer is filled in by the first light, or by a small cleared texture
// if there was none. mainShadowMap may be null; otherwise it is reset at the start and receives
// the main light's shadow texture if there is one.
void PrePassRenderLoop::RenderLighting(const ActiveLights& activeLights, RenderTexture* cameraTarget, TextureID depthTextureID, RenderTexture* normalsBuffer,
    RenderTexture*& lightBuffer, const Vector4f& lightFade, const LightingLayers& layers, MinMaxAABB& receiverBounds, RenderTexture** mainShadowMap)
{
    PROFILER_AUTO(gPrePassLightingProfile, context->camera);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("RenderPrePass.Lighting");
    PrePassGPUSection section(kGPUSectionDeferredLighting);
    Camera& camera = *context->camera;
    const bool hdr = camera.GetUsingHDR();

    if (mainShadowMap != nullptr)
        *mainShadowMap = nullptr;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int shadowQuality = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const int lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;

    if (receiverBounds.IsValid())
    {
        // Widens the bounds so that flat receivers have some thickness: a ground plane at height 0
        // becomes a box from -0.01 to 0.01. Invalid bounds are left alone, since RenderLight takes
        // them as no receivers. The parameter is a reference, so the caller sees the wider box.
        receiverBounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        receiverBounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }

    const bool resourcesPresent = PrepareDeferredLightPassResources();
    const LightPassNames& names = Names();
    Tintcraft::PropertySheet* globals = Tintcraft::g_GlobalProperties;
    if (globals != nullptr && normalsBuffer != nullptr)
    {
        // The depth texture is given the size of the normals buffer, while its texel size and UV
        // scale come from the camera target that owns the depth.
        if (GetGraphicsCaps().hasNativeDepthTexture && cameraTarget != nullptr)
            globals->SetRectTextureID(names.cameraDepthTexture, depthTextureID, normalsBuffer->GetWidth(), normalsBuffer->GetHeight(), cameraTarget->GetTexelSizeX(),
                cameraTarget->GetTexelSizeY(), cameraTarget->GetUVScaleX(), cameraTarget->GetUVScaleY());
        normalsBuffer->SetGlobalProperty(names.cameraNormalsTexture);
    }

    const bool wireframe = device.GetWireframe();
    // Light shapes have to cover whole areas, so they are filled even in a wireframe view. The
    // former mode is put back at the end.
    device.SetWireframe(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    DeviceStencilState* noStencil = MakeStencilState(false, 0xFF, 0xFF, prepass::kCompareAlways, prepass::kStencilKeep, prepass::kStencilKeep, prepass::kStencilKeep);
    {
        DeviceMVPMatricesState savedMatrices;
        // The screen rectangles are sent as plain vertices without a matrix of their own, so a
        // world matrix left from earlier drawing would move them.
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());

        if (resourcesPresent)
        {
            const size_t count = activeLights.lights.size();
            // Without a main light the index equals count, which no loop index reaches, so the
            // loop skips nothing on its account and the block after it does not run.
            const size_t mainIndex = activeLights.hasMainLight && count > 0 ? 0 : count;
            for (size_t i = 0; i < count; ++i)
            {
                const ActiveLight& light = activeLights.lights[i];
                if (i == mainIndex || !light.visibleInLightPass || light.light == nullptr)
                    continue;
                RenderLight(*context, shadowQuality, lightmapsMode, lightBuffer, cameraTarget, noStencil, receiverBounds, lightFade, layers, light, false);
            }
            if (mainIndex < count && activeLights.lights[mainIndex].light != nullptr)
            {
                RenderTexture* shadow = RenderLight(*context, shadowQuality, lightmapsMode, lightBuffer, cameraTarget, noStencil, receiverBounds, lightFade, layers,
                    activeLights.lights[mainIndex], true);
                if (shadow != nullptr)
                {
                    // Once registered, the texture is released with the render loop's other
                    // temporary buffers. If registration fails or the caller did not ask for the
                    // shadow map, the branch below is taken.
                    if (AddRenderLoopTempBuffer(context->renderLoop, shadow) && mainShadowMap != nullptr)
                        *mainShadowMap = shadow;
                    else if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                        pool->ReleaseTempBuffer(shadow);
                }
            }
        }

        SetNoShadowsKeywords();
        const bool dual = lightmapsMode == 1;
        // Outside lightmaps mode 1 the z and w values are fixed at 1 instead of the fade. This
        // replaces the values left by the last light for whatever is drawn after the pass.
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightmapFade, Vector4f(lightFade.x, lightFade.y, dual ? lightFade.z : 1.0f, dual ? lightFade.w : 1.0f));
        device.SetStencilState(noStencil, 0);

        if (lightBuffer == nullptr)
        {
            RenderBufferManager* pool = GetRenderBufferManagerPtr();
            // No light created the buffer, yet later passes still expect one to sample. Its
            // content is a single color meaning no light, so 16 by 16 pixels are enough for any
            // screen size.
            lightBuffer = pool != nullptr ? pool->GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1) : nullptr;
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer);
                const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
                const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
                device.Clear(kGfxClearColor, hdr ? black : white, 1.0f, 0);
            }
            device.IgnoreNextUnresolveOnRS(PrePassTargetDepthSurface(cameraTarget));
        }
    }
    device.SetWireframe(wireframe);
    device.EndProfileEvent();
}
