// Shadows: what the device must offer before any light can cast shadows, the shadow keywords,
// the cascade splits and map sizes of one shadowed light, and the rendering of its shadow map
// (cascades of a directional light tiled in one texture, one spot view, six cube faces) with the
// shader values receivers read it through, and the screen-space blur of soft shadows.
#pragma once

#include <cstdint>

#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowSettings.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class MinMaxAABB;
class RenderTexture;
class Rectf;
struct ActiveLight;
struct GraphicsCaps;

enum { kMaxShadowCascades = 4 };

// One camera's shadow culling data with the cascade split of the light being rendered.
struct ShadowCameraData : ShadowCullData
{
    ShadowCameraData() = default;
    explicit ShadowCameraData(const ShadowCullData& cullData) : ShadowCullData(cullData) {}

    int32_t splitCount = 1;
    // View distances where the cascades start and end: [0] camera near, [splitCount] the
    // shadow distance; the entries past splitCount grow by 1.1 each.
    float splitDistances[kMaxShadowCascades + 1] = {};
    // The same as fractions of the shadow range.
    float splitPercentages[kMaxShadowCascades + 1] = {};
    // Per cascade the stable-fit sphere (centre, radius²).
    Vector4f splitSphereCentersAndSquaredRadii[kMaxShadowCascades] = {};
    // 3 - the light's final shadow resolution: 3 for low, 0 for very high.
    int32_t shadowMapSizeShift = 0;
};

// One cascade of a directional light's shadow map, made per shadow map.
struct ShadowCascadeInfo
{
    // The cascade has a camera and is drawn.
    bool enabled = false;
    // Light-to-world of the cascade camera.
    Matrix4x4f lightMatrix = Matrix4x4f::identity;
    // World-to-view: looks along the light's forward axis.
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f projectionMatrix = Matrix4x4f::identity;
    Matrix4x4f viewProjMatrix = Matrix4x4f::identity;
    // Texture scale-and-bias × viewProjMatrix; identity when disabled.
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    // The slice's bounding sphere with stable fit; (0, 0, 0) and -1e9 otherwise.
    Vector3f sphereCenter = Vector3f::zero;
    float sphereRadius = -1e9f;
    // The view distances the cascade covers.
    float minViewDistance = 0.0f;
    float maxViewDistance = 0.0f;
    // Depth range of projectionMatrix.
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// The sort record of one caster part: equal material passes, meshes and transform types come
// together, nearer ones first within them.
struct CompactCasterSortData
{
    uint64_t key;
    int32_t casterIndex;
    size_t partIndex;
};

struct CompactShadowCasterKeySorter
{
    bool operator()(const CompactCasterSortData& a, const CompactCasterSortData& b) const { return a.key < b.key; }
};

// The low 14 bits of the caster and collector keys: clip depth d clamped below at 0, 0x3FFF past
// the far plane, else d × 16383 truncated.
uint32_t QuantizeShadowSortDepth(float clipDepth);
// Material pass hash, small mesh ID, transform type and quantized depth packed high to low.
uint64_t MakeShadowSortKey(uint32_t passHash, uint32_t meshIDSmall, int transformType, uint32_t depthBits);
enum : uint64_t { kShadowSortDepthMask = 0x3FFFu };

// The device renders into textures, runs shader level 20 or above, has the depth render-texture
// format, renders into cube maps and has non-power-of-two textures in some form.
bool CheckPlatformSupportsShadows();
// The driver allows soft shadows, the quality level has hard and soft shadows and a shadow
// distance.
bool GetSoftShadowsEnabled();

// The shadow keywords of a light that receives shadows from its map (screenSpace: from the
// collected screen-space texture).
void SetShadowsKeywords(LightType type, ShadowType shadowType, bool screenSpace, bool soft);
// "SHADOWS_OFF" on and every other shadow keyword off, as drawing without shadow maps needs.
void SetNoShadowsKeywords();

// Splits at 1/15, 3/15 and 7/15 of the range for four cascades, at a third for two.
void CalculatePSSMDistances(float nearPlane, float farPlane, int splitCount, float* outDistances, float* outPercentages);
// The cascade split of a light: one for local lights and orthographic cameras, else the
// requested count; the entries past the split count grow by 1.1 each.
void CalculateShadowSplits(ShadowCameraData& cameraData, bool directional, bool orthographic, int cascades);

// The shadow map's edge length before the memory budget: by the light's size on the screen,
// shifted by the resolution, bounded by the video memory and the device's limits.
int CalculateShadowMapSize(int lightType, const Rectf& screenRect, const ShadowCameraData& cameraData, const GraphicsCaps& caps);
// Depth, or the native comparison format where the device has it (not for spot lights where
// the device says it is unusable for them); ARGB32 for the cube map of a point light.
RenderTextureFormat ShadowMapFormat(int lightType, const GraphicsCaps& caps);
// Halves the size until the map takes less than 30 % of the free video memory; false when
// the result is below 5 texels on a side.
bool FitShadowMapToMemory(int& width, int& height, RenderTextureFormat format, bool cube, float videoMemoryMB, int64_t usedKB);
// Bilinear where a native map is compared in the sampler for soft shadows or the screen-space
// collection, else point.
TextureFilterMode ShadowMapFilterMode(RenderTextureFormat format, ShadowType shadowType, const GraphicsCaps& caps);
// The blur's offset scale by the window's size relative to 640 × 480, 1 to 2.
float CalculateShadowBlurScale(float windowWidth, float windowHeight);

// Where cascade c of splitCount lies in a map of width × height: its viewport in pixels (a
// single cascade keeps a one-texel border) and the matrix from the cascade's own texture space
// into the map's.
void CalculateShadowCascadeTile(int splitCount, int width, int height, int cascade, int outViewport[4], Matrix4x4f& outTileMatrix);

// The camera of cascade c of a directional light. tileWidth and tileHeight are the cascade's
// pixels, axes the light's right, up and forward in world space.
void SetupDirectionalLightShadowCamera(const ShadowCameraData& cameraData, int cascade, const Vector3f& right, const Vector3f& up, const Vector3f& forward,
    const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, int tileWidth, int tileHeight, ShadowCascadeInfo& outCascade);

// Renders the light's shadow map for the current camera. Returns a temporary render texture the
// caller releases, or null when no map was made; outMatrices (four) receive the world-to-shadow
// matrices. The device keeps the last view's matrices; the caller restores the camera.
RenderTexture* RenderShadowMaps(ShadowCameraData& cameraData, const ActiveLight& activeLight, const MinMaxAABB& receiverBounds, bool ignored, Matrix4x4f* outMatrices);
// Draws the casters whose visibleCascades has bit `cascade` set with their shadow caster passes.
void RenderCasters(int cascade, const Light& light, const Vector3f& lightPosition, const Vector3f& lightDirection, ShadowCasters& casters, ShadowCasterParts& parts,
    const ShadowCameraData& cameraData);

// The four world-to-shadow matrices, the split distances and the split spheres for receivers.
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float* splitDistances, const Vector4f* splitSpheres);

// Blurs the screen-space shadow texture into a new temporary texture and releases the input.
RenderTexture* BlurScreenShadowMap(RenderTexture* shadowTexture, ShadowType type, float cameraFar, float softness, float softnessFade);
