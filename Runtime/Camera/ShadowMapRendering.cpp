// Rendering one light's shadow map: the texture of the chosen size and format, the casters culled
// for it, and per view (directional cascades tiled in one texture, one spot view, six cube faces
// of a point light) the casters drawn with their shadow caster passes in batched key order.
#include "Runtime/Camera/Shadows.h"

#include <alloca.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
ProfilerInformation gRenderShadowmapProfile("Shadows.RenderShadowmap", kProfilerRender);
ProfilerInformation gRenderShadowmapDirProfile("Shadows.RenderShadowmapDir", kProfilerRender);
ProfilerInformation gRenderShadowmapSpotProfile("Shadows.RenderShadowmapSpot", kProfilerRender);
ProfilerInformation gRenderShadowmapPointProfile("Shadows.RenderShadowmapPoint", kProfilerRender);
ProfilerInformation gCullShadowCastersProfile("CullShadowCasters", kProfilerRender);

// Sort records up to this size live on the stack.
const size_t kMaxStackSortBytes = 2000;

const Tintcraft::FastPropertyName& ShadowProjectionParamsName()
{
    static const Tintcraft::FastPropertyName name("_ShadowProjectionParams");
    return name;
}

// Maps clip space -1..1 to texture space 0..1 in x, y and depth.
Matrix4x4f TextureScaleAndBias()
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    // Each axis becomes 0.5 * value + 0.5: -1 goes to 0, 0.5 to 0.75 and 1 stays 1.
    matrix.Get(0, 0) = matrix.Get(1, 1) = matrix.Get(2, 2) = 0.5f;
    matrix.Get(0, 3) = matrix.Get(1, 3) = matrix.Get(2, 3) = 0.5f;
    return matrix;
}

Matrix4x4f Inverse(const Matrix4x4f& matrix)
{
    Matrix4x4f result = Matrix4x4f::identity;
    InvertMatrix4x4_Full(matrix.GetPtr(), result.GetPtr());
    return result;
}

// World-to-view of a camera at lightMatrix looking along its z axis: view z is negated, as the
// device's views look down -z.
Matrix4x4f ViewFromLightMatrix(const Matrix4x4f& lightMatrix)
{
    Matrix4x4f view = Inverse(lightMatrix);
    // Negating the third row flips view z after the inverse. A point 5 units in front of the light
    // comes out of the inverse at z = 5 and leaves here at -5.
    for (int column = 0; column < 4; ++column)
        view.Get(2, column) = -view.Get(2, column);
    return view;
}

// Colour and depth both start at 1, the far end, so a texel that no caster touches holds the
// farthest value in either buffer.
void ClearShadowTarget(GfxDevice& device)
{
    const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    device.Clear(kGfxClearAll, white, 1.0f, 0);
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    Tintcraft::g_GlobalProperties->SetVector(ShadowProjectionParamsName(), 0.0f, nearPlane, farPlane, 0.0f);
}

void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    SetClippingPlaneShaderProps();
}

// The stretch of the shadow distance that makes the stable-fit sphere of the last slice reach
// the quality distance.
float StableFitStretch(const Camera& camera, const Matrix4x4f& inverseProjection, float projectionFar)
{
    const float corner[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    float k[4];
    for (int row = 0; row < 4; ++row)
        k[row] = inverseProjection.Get(row, 0) * corner[0] + inverseProjection.Get(row, 1) * corner[1] + inverseProjection.Get(row, 2) * corner[2]
            + inverseProjection.Get(row, 3) * corner[3];
    Vector3f farCorner = Vector3f::zero;
    if (std::fabs(k[3]) > 1e-7f)
        farCorner = Vector3f(k[0], k[1], k[2]) / k[3];
    // Squared length of the far corner's ray per unit of depth: a corner at (100, 100, -100) with
    // the far plane at 100 gives 3.
    const float q = SqrMagnitude(farCorner) / (projectionFar * projectionFar);
    // A degenerate projection has no far corner to stretch to: fit as close fit does.
    if (!(q > 0.0f) || !std::isfinite(q))
        return 1.0f;
    const float o = CalculateShadowSphereOffset(camera);
    // Depths here are in units of the shadow distance, with the sphere centred at depth o. The
    // slice corner at depth f lies on the sphere that also reaches depth 1 when q f² - 2 o f + o²
    // = (1 - o)², and this is the larger root. With q = 2 and o = 0.5, f = (0.5 + 0.5) / 2 = 0.5:
    // the slice ends at half the distance and its sphere at the full one.
    const float f = (o + std::sqrt(o * o + q * ((1.0f - o) * (1.0f - o) - o * o))) / q;
    return std::isfinite(f) ? f : 1.0f;
}

// The steps cannot be reordered: fit every cascade, cull the casters against all of them at once,
// then draw each enabled cascade into its tile. The target is cleared once, before the first tile
// is drawn.
void RenderDirectionalShadowMap(ShadowCameraData& cameraData, RenderTexture& texture, const Light& light, const Quaternionf& lightRotation,
    const Vector3f& lightDirection, const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, ShadowCasters& casters, ShadowCasterParts& parts,
    Matrix4x4f* outMatrices)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&texture);
    ClearShadowTarget(device);

    const int splitCount = cameraData.splitCount;
    // Must split the texture the same way as CalculateShadowCascadeTile, since the fit snaps to
    // texels of this tile size. A 1024 by 1024 map with four splits gives 512 by 512 tiles.
    const int tileWidth = texture.GetWidth() / (splitCount == 2 || splitCount == 4 ? 2 : 1);
    const int tileHeight = texture.GetHeight() / (splitCount == 4 ? 2 : 1);
    const Vector3f right = RotateVectorByQuat(lightRotation, Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f up = RotateVectorByQuat(lightRotation, Vector3f(0.0f, 1.0f, 0.0f));

    ShadowCascadeInfo cascades[kMaxShadowCascades];
    for (int c = 0; c < splitCount; ++c)
    {
        SetupDirectionalLightShadowCamera(cameraData, c, right, up, lightDirection, casterBounds, receiverBounds, tileWidth, tileHeight, cascades[c]);
        outMatrices[c] = cascades[c].shadowMatrix;
        const float radius = cascades[c].sphereRadius;
        cameraData.splitSphereCentersAndSquaredRadii[c] = Vector4f(cascades[c].sphereCenter, radius * radius);
    }
    CullDirectionalCascades(casters, cascades, splitCount, lightRotation, lightDirection, cameraData);

    const float bias = light.GetShadowSettings().m_Bias;
    for (int c = 0; c < splitCount; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        if (!cascade.enabled)
        {
            // A cascade that was not fitted draws nothing; identity replaces the matrix stored for
            // it in the first loop.
            outMatrices[c] = Matrix4x4f::identity;
            continue;
        }
        SetViewAndProjection(device, cascade.viewMatrix, cascade.projectionMatrix);
        // Read after the projection is set, as it differs per cascade. Element 10 is the z scale,
        // which turns a bias along the view axis into one in projected depth: with a scale of
        // -0.1, a bias of 0.05 becomes 0.005.
        const float* deviceProjection = device.GetDeviceProjectionMatrix();
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(-deviceProjection[10] * bias, 1.0f, 0.0f, 0.0f));
        SetShadowProjectionParams(cascade.nearPlane, cascade.farPlane);

        int viewport[4];
        Matrix4x4f tile;
        CalculateShadowCascadeTile(splitCount, texture.GetWidth(), texture.GetHeight(), c, viewport, tile);
        // The tile matrix is applied last: shadowMatrix already yields 0 to 1 texture coordinates,
        // and the tile shrinks and shifts those into this cascade's part of the map.
        outMatrices[c] = MultiplyMatrices4x4(tile, cascade.shadowMatrix);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        RenderCasters(c, light, Vector3f::zero, lightDirection, casters, parts, cameraData);
    }
}

void RenderSpotShadowMap(ShadowCameraData& cameraData, RenderTexture& texture, const Light& light, const Transform& lightTransform, ShadowCasters& casters,
    ShadowCasterParts& parts, Matrix4x4f* outMatrices)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&texture);
    ClearShadowTarget(device);

    Matrix4x4f flip = Matrix4x4f::identity;
    flip.Get(2, 2) = -1.0f;
    const Matrix4x4f view = MultiplyMatrices4x4(flip, lightTransform.GetWorldToLocalMatrixNoScale());
    const float range = light.GetRange();
    // The near plane follows the range and keeps the depth ratio at 25 to 1: a range of 10 gives
    // planes at 0.4 and 10.
    const float nearPlane = 0.04f * range;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
    SetViewAndProjection(device, view, projection);

    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(light.GetShadowSettings().m_Bias, 0.0f, 0.0f, 0.0f));
    outMatrices[0] = MultiplyMatrices4x4(TextureScaleAndBias(), MultiplyMatrices4x4(projection, view));
    SetShadowProjectionParams(nearPlane, range);
    // There is one view and the casters were already culled against the light, so each gets bit 0,
    // the bit RenderCasters tests for cascade 0.
    for (ShadowCasterData& caster : casters)
        caster.visibleCascades = 1;
    RenderCasters(0, light, light.GetWorldPosition(), Vector3f::zero, casters, parts, cameraData);
}

void RenderPointShadowMap(ShadowCameraData& cameraData, RenderTexture& texture, const Light& light, ShadowCasters& casters, ShadowCasterParts& parts)
{
    struct FaceBasis
    {
        Vector3f x, y, z;
    };
    // Rows run +x, -x, +y, -y, +z, -z, and the row index is cast to CubemapFace. z is the opposite
    // of the direction a face looks in, because views look down -z: the first row has z = (-1, 0,
    // 0) and looks along +x.
    static const FaceBasis kFaces[6] = {
        { Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0) },
        { Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1) },
        { Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1) },
    };
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = light.GetWorldPosition();
    const float range = light.GetRange();
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightPositionRange, Vector4f(position, 1.0f / range));
    // Small lights pull the near plane in with them: a range of 0.5 gives 0.005, while a range of
    // 1 or more gives 0.01. The far plane lies 1 percent past the range, so casters right at the
    // range are not clipped.
    const float nearPlane = std::min(0.01f, 0.01f * range);
    const float farPlane = 1.01f * range;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&texture, 0, (CubemapFace)face);
        ClearShadowTarget(device);
        Matrix4x4f basis;
        basis.SetOrthoNormalBasisInverse(kFaces[face].x, kFaces[face].y, kFaces[face].z);
        Matrix4x4f translate;
        translate.SetTranslate(-position);
        const Matrix4x4f view = MultiplyMatrices4x4(basis, translate);
        SetViewAndProjection(device, view, projection);
        SetShadowProjectionParams(nearPlane, farPlane);

        Plane planes[6];
        ExtractProjectionPlanes(MultiplyMatrices4x4(projection, view), planes);
        // The bits are rewritten for every face, with bit 0 meaning visible in this one, which is
        // why RenderCasters gets cascade 0 all six times.
        for (ShadowCasterData& caster : casters)
            caster.visibleCascades = IntersectAABBFrustum(*caster.worldAABB, planes, 15u) ? 1u : 0u;
        RenderCasters(0, light, position, Vector3f::zero, casters, parts, cameraData);
    }
}
}

// Tiles go left to right, then row by row. With four splits in a 1024 by 1024 map, cascade 3 is
// column 1, row 1: its viewport is (512, 512, 512, 512) and its matrix maps 0..1 to 0.5..1 on both
// axes. Two splits give two columns in one row; counts other than 2 and 4 give a single tile.
void CalculateShadowCascadeTile(int splitCount, int width, int height, int cascade, int outViewport[4], Matrix4x4f& outTileMatrix)
{
    const int columns = splitCount == 2 || splitCount == 4 ? 2 : 1;
    const int rows = splitCount == 4 ? 2 : 1;
    const int column = cascade % columns;
    const int row = cascade / columns;
    const int tileWidth = width / columns;
    const int tileHeight = height / rows;
    outTileMatrix = Matrix4x4f::identity;
    outTileMatrix.Get(0, 0) = 1.0f / (float)columns;
    outTileMatrix.Get(1, 1) = 1.0f / (float)rows;
    outTileMatrix.Get(0, 3) = (float)column / (float)columns;
    outTileMatrix.Get(1, 3) = (float)row / (float)rows;
    outViewport[0] = column * tileWidth;
    outViewport[1] = row * tileHeight;
    outViewport[2] = tileWidth;
    outViewport[3] = tileHeight;
    // A single map keeps a border texel of the clear depth, so clamped lookups outside it read
    // "not shadowed".
    if (splitCount == 1)
    {
        outViewport[0] += 1;
        outViewport[1] += 1;
        outViewport[2] -= 2;
        outViewport[3] -= 2;
    }
}

// Bounds the cascade's slice of the frustum across the light, bounds casters and receivers along
// it, then builds the matrices. right, up and forward must be orthonormal, as they serve both for
// measuring and as the light's axes. enabled is set on the last line, so callers must check it:
// both early returns skip it.
void SetupDirectionalLightShadowCamera(const ShadowCameraData& cameraData, int cascade, const Vector3f& right, const Vector3f& up, const Vector3f& forward,
    const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, int tileWidth, int tileHeight, ShadowCascadeInfo& outCascade)
{
    outCascade = ShadowCascadeInfo();
    const int projectionType = CurrentShadowProjection();
    const bool stableFit = projectionType == 1 && cameraData.camera != nullptr;
    const float projectionNear = cameraData.projectionNear;
    const float projectionFar = cameraData.projectionFar;

    Matrix4x4f inverseProjection = Matrix4x4f::identity;
    float stretch = 1.0f;
    if (stableFit)
    {
        Matrix4x4f projection;
        cameraData.camera->GetImplicitProjectionMatrix(projectionNear, projectionFar, projection);
        inverseProjection = Inverse(projection);
        stretch = StableFitStretch(*cameraData.camera, inverseProjection, projectionFar);
    }
    const float range = projectionFar - projectionNear;
    // Fraction of the near-to-far range that shadows cover. With planes at 1 and 101, distance 51
    // and no stretch, t = (51 - 1) / 100 = 0.5. An empty range gives 0, and the negated test below
    // also turns away NaN.
    const float t = range > 0.0f ? (stretch * cameraData.shadowDistance - projectionNear) / range : 0.0f;
    if (!(t > 1e-5f))
        return;

    Vector3f corners[8];
    // With the stable fit the corners, and so the slice, are in view space, which makes the sphere
    // independent of where the camera stands and looks. Otherwise they are in world space and can
    // be measured along the light axes directly.
    GetFrustumPoints(stableFit ? inverseProjection : cameraData.cameraClipToWorld, corners);
    // The split percentages run over the shadowed part, and t rescales them to the whole frustum.
    // With t = 0.5, splits from 0.2 to 0.5 and planes at 1 and 101, a = 0.1 and b = 0.25, so the
    // slice covers view distances 11 to 26.
    const float a = cameraData.splitPercentages[cascade] * t;
    const float b = cameraData.splitPercentages[cascade + 1] * t;
    Vector3f slice[8];
    GetFrustumPortion(corners, a, b, slice);
    outCascade.minViewDistance = projectionNear + range * a;
    outCascade.maxViewDistance = projectionNear + range * b;

    dynamic_array<Vector3f> hull(kMemTempAlloc);
    if (projectionType == 0)
    {
        CalculateFocusedLightHull(slice, forward, receiverBounds, hull);
        // An empty hull leaves no area to fit. Fixed matrices are filled in, but the cascade stays
        // off and is not drawn.
        if (hull.empty())
        {
            outCascade.lightMatrix = Matrix4x4f::identity;
            outCascade.projectionMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const Vector3f casterCenter = casterBounds.GetCenter();
    const float halfDiagonal = Magnitude(casterBounds.GetExtent());
    // Origin for the extents below, placed up the light's path: with a half diagonal of 10 it lies
    // 12 units before the casters' centre, so the caster box starts at a depth of 2 or more.
    const Vector3f start = casterCenter - forward * (1.2f * halfDiagonal);

    Vector3f boundsCorners[8];
    // Depth covers all casters and receivers, not just the slice, so a caster standing between the
    // light and the slice is not clipped away.
    AddAABB(casterBounds, receiverBounds).GetVertices(boundsCorners);
    float zMin = std::numeric_limits<float>::infinity();
    float zMax = -std::numeric_limits<float>::infinity();
    for (const Vector3f& corner : boundsCorners)
    {
        const float z = Dot(forward, corner - start);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float zHalf = (zMax - zMin) * 0.5f;
    const float zMid = (zMax + zMin) * 0.5f;

    float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
    auto grow = [&](const Vector3f& point) {
        const float x = Dot(right, point - start);
        const float y = Dot(up, point - start);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    };
    if (stableFit)
    {
        Vector3f center;
        float radius;
        CalculateBoundingSphereFromFrustumPoints(slice, center, radius);
        // Replaces the distance set from b, since the sphere can bulge past the slice. View z is
        // negative, hence the absolute value: centre z -20 and radius 15 give 35, capped at the
        // shadow distance.
        outCascade.maxViewDistance = std::min(cameraData.shadowDistance, std::fabs(center.z) + radius);
        const Vector3f worldCenter = cameraData.camera->GetCameraToWorldMatrix().MultiplyPoint3(center);
        outCascade.sphereCenter = worldCenter;
        outCascade.sphereRadius = radius;
        const float x = Dot(right, worldCenter - start);
        const float y = Dot(up, worldCenter - start);
        // The square around the sphere has the same side at every camera angle, so the texel size
        // stays constant and the snapping below can hold the map still.
        xMin = x - radius;
        xMax = x + radius;
        yMin = y - radius;
        yMax = y + radius;
    }
    else if (projectionType == 0)
    {
        for (const Vector3f& point : hull)
            grow(point);
    }
    else
    {
        // Also taken for projection type 1 without a camera, which cannot use the stable fit.
        for (const Vector3f& point : slice)
            grow(point);
    }
    const float width = xMax - xMin;
    const float height = yMax - yMin;

    Vector3f center = start + right * ((xMin + xMax) * 0.5f) + up * ((yMin + yMax) * 0.5f) + forward * zMid;
    // Whole texels only: the map does not shimmer as the camera moves.
    if (tileWidth > 0 && width > 0.0f)
        center = center - right * (float)std::fmod((double)Dot(right, center), (double)(width / (float)tileWidth));
    // With a height of 32 over 1024 texels the step is 0.03125, so a centre at 5.04 along up moves
    // to 5.03125. The guard avoids a zero divisor, and moving across the light leaves the depth
    // range untouched.
    if (tileHeight > 0 && height > 0.0f)
        center = center - up * (float)std::fmod((double)Dot(up, center), (double)(height / (float)tileHeight));

    // With zHalf = 10 the view sits 11 units before the centre, with planes at 1 and 22. The
    // bounds take up 1 to 21 from there, so they begin at the near plane and leave a margin at the
    // far one.
    const Vector3f position = center - forward * (1.1f * zHalf);
    outCascade.lightMatrix.SetPositionAndOrthoNormalBasis(position, right, up, forward);
    outCascade.nearPlane = 0.1f * zHalf;
    outCascade.farPlane = 2.2f * zHalf;
    outCascade.projectionMatrix.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, outCascade.nearPlane, outCascade.farPlane);
    outCascade.viewMatrix = ViewFromLightMatrix(outCascade.lightMatrix);
    outCascade.viewProjMatrix = MultiplyMatrices4x4(outCascade.projectionMatrix, outCascade.viewMatrix);
    outCascade.shadowMatrix = MultiplyMatrices4x4(TextureScaleAndBias(), outCascade.viewProjMatrix);
    outCascade.enabled = true;
}

// Draws the casters that carry this cascade's bit into the view and target the caller has set. It
// gathers one small record per part, sorts the records by key and walks them, holding indices into
// casters and parts, so neither list may be reordered meanwhile.
void RenderCasters(int cascade, const Light&, const Vector3f&, const Vector3f&, ShadowCasters& casters, ShadowCasterParts& parts, const ShadowCameraData& cameraData)
{
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied because drawing can change them on the device; the caller gets them
    // back at the end.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetInverseScale(1.0f);

    const uint32_t cascadeBit = 1u << cascade;
    // This count must use the same visibility test as the loop that fills the records, or they
    // could run past the buffer.
    size_t recordCount = 0;
    for (const ShadowCasterData& caster : casters)
        if ((caster.visibleCascades & cascadeBit) != 0)
            recordCount += caster.partsEndIndex - caster.partsStartIndex;

    const size_t bytes = recordCount * sizeof(CompactCasterSortData);
    CompactCasterSortData* records;
    dynamic_array<CompactCasterSortData> heapRecords(kMemTempAlloc);
    // Stack memory from alloca lasts until this function returns, so the call cannot move into a
    // helper. The extra byte keeps the size above zero when no caster is visible. If a record took
    // 24 bytes, 83 of them (1,992) would stay on the stack and 84 (2,016) would go to the heap.
    if (bytes < kMaxStackSortBytes)
        records = static_cast<CompactCasterSortData*>(alloca(bytes + 1));
    else
    {
        heapRecords.resize_uninitialized(recordCount);
        records = heapRecords.data();
    }

    size_t count = 0;
    for (size_t casterIndex = 0; casterIndex < casters.size(); ++casterIndex)
    {
        const ShadowCasterData& caster = casters[casterIndex];
        if ((caster.visibleCascades & cascadeBit) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        renderer.RefreshTransformInfoIfDirty();
        const Vector3f center = caster.worldAABB->m_Center;
        // The depth is that of the bounds centre as the camera sees it, not the light, and all
        // parts of a caster share it.
        const Matrix4x4f& clip = cameraData.cameraCullWorldToClip;
        const float z = clip.Get(2, 0) * center.x + clip.Get(2, 1) * center.y + clip.Get(2, 2) * center.z + clip.Get(2, 3);
        const float w = clip.Get(3, 0) * center.x + clip.Get(3, 1) * center.y + clip.Get(3, 2) * center.z + clip.Get(3, 3);
        const uint32_t depthBits = QuantizeShadowSortDepth(z / w);
        for (size_t partIndex = caster.partsStartIndex; partIndex < caster.partsEndIndex; ++partIndex)
        {
            ShadowCasterPartData& part = parts[partIndex];
            part.material->GetProperties();
            CompactCasterSortData& record = records[count++];
            // The key carries what separates batches (caster hash, mesh, transform type) plus the
            // depth, which is masked off again when keys are compared below.
            record.key = MakeShadowSortKey(part.material->GetShadowCasterHash(), renderer.GetMeshIDSmall(), renderer.GetTransformInfo().transformType, depthBits);
            record.casterIndex = (int32_t)casterIndex;
            record.partIndex = partIndex;
        }
    }
    std::sort(records, records + count, CompactShadowCasterKeySorter());
    // Counts parts, not casters, and includes those later passed over for lack of channels.
    device.GetFrameStats().AddShadowCasters((int)count);

    BatchRenderer batchRenderer;
    const ChannelAssigns* channels = nullptr;
    // Sets the first pass up front; the key to compare against comes from the same record, so it
    // shows no change at i = 0.
    if (count > 0)
    {
        const ShadowCasterPartData& first = parts[records[0].partIndex];
        channels = first.material->SetShadowCasterPassWithShader(*first.shader, first.subShaderIndex);
    }
    uint64_t previousKey = count > 0 ? records[0].key & ~kShadowSortDepthMask : 0;
    uint32_t previousHash = count > 0 ? casters[(size_t)records[0].casterIndex].node->renderer->GetCustomPropertiesHash() : 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CompactCasterSortData& record = records[i];
        const ShadowCasterPartData& part = parts[record.partIndex];
        BaseRenderer& renderer = *casters[(size_t)record.casterIndex].node->renderer;
        renderer.RefreshTransformInfoIfDirty();
        renderer.ApplyCustomProperties(*part.material, part.shader, part.subShaderIndex);
        // Depth is masked off because it orders parts but needs no new pass. Keys A at depth 3, A
        // at depth 9 and B at depth 1 make two groups with one switch, at B.
        const uint64_t key = record.key & ~kShadowSortDepthMask;
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        if (key != previousKey || hash != previousHash)
        {
            // The parts added so far belong to the old pass, so they are drawn before a new one is
            // set. A different custom property hash splits the batch even under the same key.
            batchRenderer.Flush();
            channels = part.material->SetShadowCasterPassWithShader(*part.shader, part.subShaderIndex);
            previousKey = key;
            previousHash = hash;
        }
        // With null channels this part, and those after it up to the next change, are not drawn.
        if (channels != nullptr)
        {
            const TransformInfo& info = renderer.GetTransformInfo();
            batchRenderer.Add(&renderer, part.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
    }
    // Draws the last batch, which no change of key has ended. It must come before the view matrix
    // is put back.
    batchRenderer.Flush();
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// Returns null when there is nothing to shadow or no map can be made. A texture that is returned
// has not been released to the pool; the failure exits after GetTempBuffer release it themselves,
// so a new exit there must do so too.
RenderTexture* RenderShadowMaps(ShadowCameraData& cameraData, const ActiveLight& activeLight, const MinMaxAABB& receiverBounds, bool, Matrix4x4f* outMatrices)
{
    PROFILER_AUTO(gRenderShadowmapProfile, nullptr);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("Shadows.RenderShadowmap");
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = 3;
    // The destructor runs on every return below, so the GPU section is restored and the profile
    // event closed on the failure paths too.
    struct Restore
    {
        GfxDevice& device;
        int section;
        ~Restore()
        {
            g_CurrentGPUSection = section;
            device.EndProfileEvent();
        }
    } restore{ device, savedSection };

    const Light* light = activeLight.light;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    Korva::GameObject* lightObject = light != nullptr ? light->GetGameObjectPtr() : nullptr;
    Transform* lightTransform = lightObject != nullptr ? lightObject->GetComponentT<Transform>() : nullptr;
    if (!receiverBounds.IsValid() || light == nullptr || lightTransform == nullptr || pool == nullptr || cameraData.camera == nullptr)
        return nullptr;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int lightType = activeLight.lightType;
    const bool directional = lightType == kLightDirectional;
    // Set before CalculateShadowMapSize, which takes cameraData. A higher light resolution gives a
    // smaller shift: 3 gives 0 and 1 gives 2.
    cameraData.shadowMapSizeShift = 3 - light->GetFinalShadowResolution();
    int cascades = quality != nullptr ? quality->GetCurrent().shadowCascades : 1;
    const int renderer = (int)device.GetRenderer();
    if (renderer == 8 || renderer == 11)
        cascades = 1;
    CalculateShadowSplits(cameraData, directional, cameraData.camera->GetOrthographic(), cascades);
    // Zeroes the slots past the last split, so matrices from an earlier light do not linger;
    // outMatrices must have room for kMaxShadowCascades entries.
    for (int c = cameraData.splitCount; c < kMaxShadowCascades; ++c)
        std::memset(outMatrices[c].GetPtr(), 0, sizeof(float) * 16);

    const int size = CalculateShadowMapSize(lightType, activeLight.screenRect, cameraData, caps);
    const bool cube = lightType == kLightPoint;
    if (cube && !caps.hasRenderToCubemap)
        return nullptr;
    const RenderTextureFormat format = ShadowMapFormat(lightType, caps);
    int width = size;
    // Two cascades lie side by side, so halving the height keeps their tiles square: size 1024
    // gives a 1024 by 512 map with two 512 by 512 tiles.
    int height = !cube && cameraData.splitCount == 2 ? size / 2 : size;
    const int64_t usedKB = RenderTexture::GetCreatedRenderTextureBytes() / 1024;
    if (!FitShadowMapToMemory(width, height, format, cube, caps.videoMemoryMB, usedKB))
        return nullptr;

    RenderTexture* texture = pool->GetTempBuffer(width, height, kDepthFormat16, format, cube ? (unsigned)kTempBufferCubemap : 0u, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(ShadowMapFilterMode(format, light->GetShadows(), caps));
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }

    MinMaxAABB casterBounds;
    ShadowCasters casters;
    ShadowCasterParts parts;
    {
        PROFILER_AUTO(gCullShadowCastersProfile, nullptr);
        const SceneCullingParameters* sceneParameters = cameraData.sceneCullParameters;
        CullingOutput output;
        CreateCullingOutput(sceneParameters != nullptr ? sceneParameters->nodeGroups : nullptr, output);
        CullShadowCasters(*light, cameraData, sceneParameters != nullptr && sceneParameters->excludeLightmappedShadowCasters, output);
        Korva::GetScene().NotifyVisible(output);
        casters.reserve(64);
        parts.reserve(64);
        GenerateShadowCasterParts(*light, cameraData, output, casterBounds, casters, parts);
        // The casters are still used after this through their node and bounds pointers, so those
        // must not point into the output.
        DestroyCullingOutput(output);
    }
    // Checked before the target is bound or cleared, so a light without casters costs no drawing
    // and the caller gets null instead of an empty map.
    if (casters.empty())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }

    const bool savedWireframe = device.GetWireframe();
    // Wireframe drawing would leave holes in the depth, so it is off for the map and restored
    // afterwards.
    device.SetWireframe(false);
    // The directional fit takes its start point and depth range from these bounds, so invalid ones
    // are replaced by the receivers' bounds, already checked above.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    const Quaternionf lightRotation = lightTransform->GetRotation();
    const Vector3f lightDirection = RotateVectorByQuat(lightRotation, Vector3f(0.0f, 0.0f, 1.0f));

    if (directional)
    {
        PROFILER_AUTO(gRenderShadowmapDirProfile, nullptr);
        device.BeginProfileEvent("Shadows.RenderShadowmapDir");
        RenderDirectionalShadowMap(cameraData, *texture, *light, lightRotation, lightDirection, casterBounds, receiverBounds, casters, parts, outMatrices);
        device.EndProfileEvent();
    }
    else if (lightType == kLightSpot)
    {
        PROFILER_AUTO(gRenderShadowmapSpotProfile, nullptr);
        device.BeginProfileEvent("Shadows.RenderShadowmapSpot");
        RenderSpotShadowMap(cameraData, *texture, *light, *lightTransform, casters, parts, outMatrices);
        device.EndProfileEvent();
    }
    else if (cube)
    {
        PROFILER_AUTO(gRenderShadowmapPointProfile, nullptr);
        device.BeginProfileEvent("Shadows.RenderShadowmapPoint");
        RenderPointShadowMap(cameraData, *texture, *light, casters, parts);
        device.EndProfileEvent();
    }
    device.SetWireframe(savedWireframe);
    return texture;
}
