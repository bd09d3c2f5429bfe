// DetailRenderer: the per-mode caches of patch meshes around a camera, their culling and the
// draws queued with one property block per mode.
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace DetailRenderer_Static
{
// _Cutoff is set once on each material in the constructor and _MainTex on the materials in Render.
// The other names go into the property block that Render fills for each mode.
static const Tintcraft::FastPropertyName kSLPropCutoff("_Cutoff");
static const Tintcraft::FastPropertyName kSLPropMainTex("_MainTex");
static const Tintcraft::FastPropertyName kSLPropmaxDistanceSqr("_maxDistanceSqr");
static const Tintcraft::FastPropertyName kSLPropCameraPosition("_CameraPosition");
static const Tintcraft::FastPropertyName kSLPropWaveAndDistance("_WaveAndDistance");
static const Tintcraft::FastPropertyName kSLPropWavingTint("_WavingTint");
static const Tintcraft::FastPropertyName kSLPropCameraRight("_CameraRight");
static const Tintcraft::FastPropertyName kSLPropCameraUp("_CameraUp");
} // namespace DetailRenderer_Static

using namespace DetailRenderer_Static;

namespace
{
// Indexed by render mode, so the order must match the mode values: m_Materials, m_PatchRenders and
// the loops in Render use the same index. Entry 0 is the billboard shader that Render tests for
// support.
const char* const kDetailShaderNames[DetailRenderer::kRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

// Gives zero for a vector too short to divide by. Render meets this when the camera looks straight
// up or down and world up has no part left in the image plane.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > Vector3f::epsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

// The caches hold these entries by value, so erasing an entry or clearing a cache also destroys
// its mesh.
DetailPatchRender::~DetailPatchRender()
{
    DestroyMesh();
}

// Resetting the pointer makes a second call harmless, as when Cleanup has destroyed the mesh and
// the entry is erased later.
void DetailPatchRender::DestroyMesh()
{
    if (mesh != nullptr)
        DestroySingleObject(mesh);
    mesh = nullptr;
}

// The terrain size stays zero until Render reads it from the heightmap. The lightmap index is
// narrowed to 8 bits, so -1 is stored as 255.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData)
    , m_TerrainSize(0.0f, 0.0f, 0.0f)
    , m_LightmapIndex((uint8_t)lightmapIndex)
    , m_Position(position)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    bool replaced = false;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = mapper != nullptr ? mapper->FindShader(kDetailShaderNames[mode]) : nullptr;
        if (shader == nullptr)
        {
            // Set as soon as one detail shader is missing, even if "Diffuse" then stands in, and
            // reported once after the loop instead of once per mode.
            replaced = true;
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
        }
        // Without even "Diffuse" the mode draws with no material rather than a broken one.
        if (shader == nullptr)
            continue;
        // The renderer owns these materials; the destructor and Cleanup destroy them.
        m_Materials[mode] = Korva::Material::CreateMaterial(*shader, TerrainData::kGeneratedObjectHideFlags);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(kSLPropCutoff, 0.375f);
    }
    if (replaced)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    for (PatchRenders& renders : m_PatchRenders)
        renders.clear();
    for (Korva::Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        material = nullptr;
    }
}

// Unlike ReloadAllDetails this keeps the cache entries and just marks them as not built.
// GrabCachedPatch then builds the mesh again when the patch is next requested.
void DetailRenderer::Cleanup()
{
    for (Korva::Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        material = nullptr;
    }
    for (PatchRenders& renders : m_PatchRenders)
        for (auto& entry : renders)
        {
            entry.second.DestroyMesh();
            entry.second.inited = false;
        }
}

// Drops the cached meshes of every mode; Render builds them again as patches come into range.
void DetailRenderer::ReloadAllDetails()
{
    ++m_AllDetailsReloads;
    for (PatchRenders& renders : m_PatchRenders)
        renders.clear();
}

// Drops just the entries whose patch is marked dirty, in each mode, and leaves the other meshes in
// place. The counter goes up even when there is no terrain data.
void DetailRenderer::ReloadDirtyDetails()
{
    ++m_DirtyDetailsReloads;
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const DetailDatabase& db = data->GetDetailDatabase();
    for (PatchRenders& renders : m_PatchRenders)
        for (auto it = renders.begin(); it != renders.end();)
        {
            // erase returns the next entry, so the iterator moves on by itself only when nothing
            // was removed.
            if (db.IsPatchDirty(it->second.x, it->second.z))
                it = renders.erase(it);
            else
                ++it;
        }
}

// Finds or creates the entry of a patch in one mode and builds its mesh on first use. Density
// matters only at that moment: a built entry keeps its mesh until it is dropped or Cleanup resets
// it. Render must have set m_TerrainSize beforehand.
DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int z, int, int renderMode, float density)
{
    TerrainData* data = m_TerrainData;
    const int pc = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    // Unique within a mode while x stays below the patch count: with 16 patches a side, patch (2,
    // 3) has key 2 + 3 * 16 = 50.
    const uint32_t key = (uint32_t)(x + z * pc);
    DetailPatchRender& entry = m_PatchRenders[renderMode][key];
    if (!entry.inited && data != nullptr)
    {
        entry.mesh = data->GetDetailDatabase().BuildMesh(x, z, m_TerrainSize, renderMode, density);
        // Remembers that the patch has nothing to draw in this mode. Together with inited this
        // saves calling BuildMesh again each frame.
        entry.isMeshNull = entry.mesh == nullptr;
        entry.x = x;
        entry.z = z;
        entry.inited = true;
    }
    // The stamp that the sweep at the end of Render compares; an entry without it is erased there.
    entry.lastUsed = m_RenderCount;
    return entry;
}

// Gives the patches around the camera as inclusive ranges, with rel measured from the terrain's
// corner. For 16 patches over 100 units, rel.x = 37 and distance 20: the centre is 5.92 + 0.5, cut
// to 6, the reach is ceil(3.2) + 1 = 5, and x runs from 1 to 11.
DetailRenderer::PatchRange DetailRenderer::ComputePatchRange(const Vector3f& rel, const Vector3f& size, int pc, float distance)
{
    const auto centre = [pc](float r, float s) {
        float c = r * (float)pc / s + 0.5f;
        // The cast truncates towards zero, which would turn -0.25 into 0. The addition makes it
        // -1.25, so the cast gives -1.
        if (c < 0.0f)
            c += -0.99999994f;
        return (int)c;
    };
    const int cx = centre(rel.x, size.x), cz = centre(rel.z, size.z);
    const float rx = std::ceil((float)pc * distance / size.x);
    const float rz = std::ceil((float)pc * distance / size.z);
    const int reachX = (int)(rx + 1.0f), reachZ = (int)(rz + 1.0f);
    PatchRange range;
    // pc must be at least 1, or the clamp limits would be reversed; Render returns earlier when it
    // is not. A camera far outside collapses the range to the edge patch instead of emptying it,
    // and the distance test in Render rejects that patch.
    range.xBegin = std::clamp(cx - reachX, 0, pc - 1);
    range.xEnd = std::clamp(cx + reachX, 0, pc - 1);
    range.zBegin = std::clamp(cz - reachZ, 0, pc - 1);
    range.zEnd = std::clamp(cz + reachZ, 0, pc - 1);
    return range;
}

void DetailRenderer::Render(Camera* camera, float viewDistance, int layer, float detailDensity)
{
    const float density = detailDensity < 0.0f ? 0.0f : std::min(detailDensity, 1.0f);
    TerrainData* data = m_TerrainData;
    if (data == nullptr || camera == nullptr)
        return;
    DetailDatabase& db = data->GetDetailDatabase();
    TimeManager* time = GetTimeManagerPtr();
    // The wave clock advances only while the world plays. A strength of 0.5 and a step of 0.02 s
    // add 0.0005.
    if (IsWorldPlaying() && time != nullptr)
        m_WaveTime += time->GetDeltaTime() * db.GetWavingGrassStrength() * 0.05f;
    // Raised before any patch is requested, so entries touched in this call carry the new number
    // and older ones a smaller one.
    ++m_RenderCount;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int pc = db.GetPatchCount();
    if (pc <= 0)
        return;

    // Must come before the atlas texture is read below, since updating the prototypes can change
    // the atlas.
    db.UpdateDetailPrototypesIfDirty();
    for (Korva::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(kSLPropMainTex))
            material->SetTexture(kSLPropMainTex, db.GetAtlasTexture());

    Transform* cameraTransform = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
    if (cameraTransform == nullptr)
        return;
    // Camera position relative to the terrain, the space in which the meshes and their bounds are
    // built.
    const Vector3f rel = cameraTransform->GetPosition() - m_Position;
    const float distanceSqr = viewDistance * viewDistance;
    const PatchRange range = ComputePatchRange(rel, m_TerrainSize, pc, viewDistance);

    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    // Without billboard support the mode loop starts at 1, so no billboard meshes are requested
    // and cached ones are swept below.
    const bool billboardsSupported = m_Materials[0] != nullptr && m_Materials[0]->GetShader() != nullptr && m_Materials[0]->GetShader()->IsSupported();
    for (int z = range.zBegin; z <= range.zEnd; ++z)
        for (int x = range.xBegin; x <= range.xEnd; ++x)
        {
            if (db.IsPatchEmpty(x, z))
                continue;
            for (int mode = billboardsSupported ? 0 : 1; mode < kRenderModeCount; ++mode)
            {
                DetailPatchRender& entry = GrabCachedPatch(x, z, m_LightmapIndex, mode, density);
                // Cleared before the mesh test, so an entry without a mesh cannot reach the draw
                // loop as visible.
                entry.isCulledVisible = false;
                if (entry.isMeshNull || entry.mesh == nullptr)
                    continue;
                const AABB& local = entry.mesh->GetBounds();
                const AABB world(local.m_Center + m_Position, local.m_Extent);
                // The distance test pairs the local box with rel, while the frustum test needs the
                // box moved by m_Position because the planes are in world space.
                entry.isCulledVisible = CalculateSqrDistance(rel, local) <= distanceSqr && IntersectAABBFrustumFull(world, planes);
            }
        }

    // World up as the camera's image plane sees it, and the image plane's right.
    const Vector3f u = cameraTransform->InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    // Setting z to 0 removes the part of world up along the view direction. Looking straight down,
    // u is (0, 0, -1), nothing remains, and both up and right become zero.
    const Vector3f up = NormalizeOrZero(cameraTransform->TransformDirection(Vector3f(u.x, u.y, 0.0f)));
    const Vector3f back = cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // The order of the factors sets the sign: an unrotated camera has back = (0, 0, -1) and up =
    // (0, 1, 0), which gives (1, 0, 0).
    const Vector3f right = NormalizeOrZero(Cross(back, up));

    Matrix4x4f matrix;
    // Translation is enough, as the mesh vertices are already in terrain units; the same matrix
    // serves each draw.
    matrix.SetTranslate(m_Position);
    MaterialPropertyBlock block;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        // One block is reused for the modes, so it is emptied before each refill. The wave amount
        // differs: it is 0 for vertex-lit details.
        block.Clear();
        block.AddPropertyFloat(kSLPropmaxDistanceSqr, distanceSqr);
        block.AddPropertyVector(kSLPropCameraPosition, Vector4f(rel.x, rel.y, rel.z, 1.0f / distanceSqr));
        const float amount = mode == kDetailRenderVertexLit ? 0.0f : db.GetWavingGrassAmount() * 6.0f;
        block.AddPropertyVector(kSLPropWaveAndDistance, Vector4f(m_WaveTime, db.GetWavingGrassSpeed() * 0.4f, amount, distanceSqr));
        block.AddPropertyColor(kSLPropWavingTint, GammaToActiveColorSpace(db.GetWavingGrassTint()));
        block.AddPropertyVector(kSLPropCameraRight, Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddPropertyVector(kSLPropCameraUp, Vector4f(up.x, up.y, up.z, 0.0f));
        for (auto& keyed : m_PatchRenders[mode])
        {
            DetailPatchRender& entry = keyed.second;
            if (!entry.isCulledVisible)
                continue;
            IntermediateRenderer* renderer = AddMeshIntermediateRenderer(matrix, entry.mesh, PPtr<Korva::Material>(m_Materials[mode]), layer, false, true, 0, camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(block);
            // Follows SetPropertyBlock so that the hash is taken with the block in place.
            renderer->ComputeCustomPropertiesHash();
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
        }
    }

    // Entries not requested this frame: out of range, an empty patch, or unsupported billboards.
    for (PatchRenders& renders : m_PatchRenders)
        for (auto it = renders.begin(); it != renders.end();)
        {
            // In call number 7 an entry last stamped 6 is erased along with its mesh, which keeps
            // the cache to the patches around the camera. A patch that returns is built anew.
            if (it->second.lastUsed < m_RenderCount)
                it = renders.erase(it);
            else
                ++it;
        }
}
