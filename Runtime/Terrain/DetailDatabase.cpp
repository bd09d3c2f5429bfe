// DetailDatabase: the layout check of stored patches, reading and writing the layers of a region,
// the source mesh of each prototype and the atlas of their textures.
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The limit is for patches along one side; the grid holds the square of the count.
const int kMaxPatchCount = 10000;
// This lower bound also keeps the sample count above zero, which ForEachPatchInRegion needs
// because it divides by it.
const int kMinPatchSamples = 8;
const int kMaxPatchSamples = 1000;
const int kMaxAtlasSize = 2048;

// The patches and local cells a region of detail samples covers, with the division rules the
// layer calls share.
template<class Visit>
void ForEachPatchInRegion(int patchCount, int samples, int xBase, int yBase, int width, int height, Visit visit)
{
    // The patch count must be at least 1, or the clamps below would get an upper bound under their
    // lower one. The layer calls return early on a count of 0 for that reason.
    const int last = patchCount - 1;
    const int pxBegin = std::clamp(xBase / samples, 0, last);
    // With 16 samples per patch, xBase 10 and width 10, the patches run from 10 / 16 = 0 to 20 /
    // 16 = 1. Patch 0 then covers cells 10 to 15 and patch 1 covers cells 0 to 3.
    const int pxEnd = std::clamp((xBase + width) / samples, 0, last);
    const int pzBegin = std::clamp(yBase / samples, 0, last);
    const int pzEnd = std::clamp((yBase + height) / samples, 0, last);
    for (int pz = pzBegin; pz <= pzEnd; ++pz)
    {
        const int zBegin = std::clamp(yBase - pz * samples, 0, samples - 1);
        const int zEnd = std::clamp(yBase + height - pz * samples, 0, samples);
        for (int px = pxBegin; px <= pxEnd; ++px)
        {
            const int xBegin = std::clamp(xBase - px * samples, 0, samples - 1);
            const int xEnd = std::clamp(xBase + width - px * samples, 0, samples);
            // The last patch is worked out from the exclusive end of the region, so a region
            // ending exactly on a patch border also reaches the next patch, with no cells in it.
            // Skipping it here keeps SetLayer from adding a layer there for nothing.
            if (xBegin < xEnd && zBegin < zEnd)
                visit(px, pz, xBegin, xEnd, zBegin, zEnd);
        }
    }
}

ColorRGBA32 Grey0() { return ColorRGBA32(160, 160, 160, 0); }
ColorRGBA32 White() { return ColorRGBA32(255, 255, 255, 255); }
} // namespace

bool IsDetailPrototypeObjectAvailable(int instanceID)
{
    // ID 0 means no object, so it is answered without a lookup.
    return instanceID != 0 && IsObjectAvailable(instanceID);
}

namespace
{
// The object behind a script wrapper when it is of class T; none otherwise.
template<class T>
PPtr<T> ObjectOfWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return PPtr<T>();
    // A cached pointer settles the matter even when the cast fails: an object of another class
    // gives an empty reference and does not go on to the lookup by instance ID.
    if (Object* cached = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)))
        return PPtr<T>(dynamic_cast<T*>(cached));
    return PPtr<T>(dynamic_instanceID_cast<T*>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper)));
}

// The fields both records share by name, in either direction.
template<class From, class To>
void CopyPlainFields(const From& source, To& dest)
{
    // Only fields with the same name and meaning on both sides belong here. The two object
    // references have different types in the two records, so the callers convert them separately.
    dest.healthyColor = source.healthyColor;
    dest.dryColor = source.dryColor;
    dest.minWidth = source.minWidth;
    dest.maxWidth = source.maxWidth;
    dest.minHeight = source.minHeight;
    dest.maxHeight = source.maxHeight;
    dest.noiseSpread = source.noiseSpread;
    dest.bendFactor = source.bendFactor;
    dest.renderMode = source.renderMode;
    dest.usePrototypeMesh = source.usePrototypeMesh;
}
}

// Leaves the mesh arrays of dest alone; they are filled when RefreshPrototypes runs on the stored
// prototypes.
void DetailPrototypeToCpp(const MonoDetailPrototype& source, DetailPrototype& dest)
{
    dest.prototype = ObjectOfWrapper<Korva::GameObject>(source.prototype);
    dest.prototypeTexture = ObjectOfWrapper<Texture2D>(source.prototypeTexture);
    CopyPlainFields(source, dest);
}

void DetailPrototypeToMono(const DetailPrototype& source, MonoDetailPrototype& dest)
{
    dest.prototype = Scripting::ScriptingWrapperFor((Korva::GameObject*)source.prototype);
    dest.prototypeTexture = Scripting::ScriptingWrapperFor((Texture2D*)source.prototypeTexture);
    CopyPlainFields(source, dest);
}

DetailDatabase::~DetailDatabase()
{
    // The database owns its atlas, whichever of PackAtlas and GenerateTextureAtlasThreaded made
    // it.
    if (m_AtlasTexture != nullptr)
        DestroySingleObject(m_AtlasTexture);
    m_AtlasTexture = nullptr;
}

// Sets the two numbers only and does not resize m_Patches. ClearIfMalformed is the check that
// numbers and patches agree.
void DetailDatabase::SetPatchLayout(int patchCount, int patchSamples)
{
    m_PatchCount = patchCount;
    m_PatchSamples = patchSamples;
}

// Returns true when the stored patches did not fit the layout and were dropped. A fitting layout
// has patchCount squared patches, and each patch has samples squared counts per layer: with 2
// patches a side, 16 samples and a patch of 3 layers, that is 4 patches and 3 * 256 = 768 counts
// in that patch. The other methods index these arrays relying on those sizes.
bool DetailDatabase::ClearIfMalformed()
{
    // The range tests come first, so the products are only formed from small values that are not
    // negative.
    bool malformed = m_PatchCount < 0 || m_PatchSamples < 0 || m_PatchCount > 4096 || m_PatchSamples > 4096
        || (size_t)m_PatchCount * (size_t)m_PatchCount != m_Patches.size()
        || (m_PatchCount > 0 && m_PatchSamples == 0);
    const size_t samples = malformed ? 0 : (size_t)m_PatchSamples * (size_t)m_PatchSamples;
    for (size_t i = 0; !malformed && i < m_Patches.size(); ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        malformed = patch.numberOfObjects.size() != patch.layerIndices.size() * samples;
    }
    if (!malformed)
        return false;
    m_Patches.clear();
    m_PatchCount = 0;
    return true;
}

// Patches are stored row by row along x, so with 4 patches a side, patch (1, 2) is element 1 + 2 *
// 4 = 9. Outside the grid the result is null, which IsPatchDirty takes as clean and IsPatchEmpty
// as empty. The pointer is good only until m_Patches is resized or cleared.
const DetailPatch* DetailDatabase::FindPatch(int x, int z) const
{
    if (x < 0 || z < 0 || x >= m_PatchCount || z >= m_PatchCount)
        return nullptr;
    return &m_Patches[(size_t)x + (size_t)z * (size_t)m_PatchCount];
}

bool DetailDatabase::IsPatchDirty(int x, int z) const
{
    const DetailPatch* patch = FindPatch(x, z);
    return patch != nullptr && patch->dirty;
}

bool DetailDatabase::IsPatchEmpty(int x, int z) const
{
    const DetailPatch* patch = FindPatch(x, z);
    return patch == nullptr || patch->numberOfObjects.empty();
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

// Returns the position of the layer within this patch, adding it with all counts zero when it is
// not there yet. The index is stored in a byte, so the caller must keep it to 255 or less, as
// SetLayer does. Growing numberOfObjects can move its storage, so pointers into it have to be
// taken after this call.
int DetailDatabase::AddLayerIndex(int detailIndex, DetailPatch& patch) const
{
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        if (patch.layerIndices[k] == detailIndex)
            return (int)k;
    patch.layerIndices.push_back((uint8_t)detailIndex);
    patch.numberOfObjects.resize(patch.numberOfObjects.size() + (size_t)m_PatchSamples * (size_t)m_PatchSamples, 0);
    return (int)patch.layerIndices.size() - 1;
}

void DetailDatabase::RemoveLocalLayerIndex(int layer, DetailPatch& patch) const
{
    if (layer < 0 || layer >= (int)patch.layerIndices.size())
        return;
    const size_t cells = (size_t)m_PatchSamples * (size_t)m_PatchSamples;
    // Each layer is one block of samples squared counts: with 8 samples, layer 1 is the range 64
    // to 128, end excluded. The later blocks move down by one, and the erase in layerIndices below
    // moves the indices the same way; doing only one of the two would attach counts to the wrong
    // layer.
    patch.numberOfObjects.erase(patch.numberOfObjects.begin() + (ptrdiff_t)(layer * cells), patch.numberOfObjects.begin() + (ptrdiff_t)((layer + 1) * cells));
    patch.layerIndices.erase(patch.layerIndices.begin() + layer);
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    // Reports the error and changes neither prototypes nor patches.
    ErrorString("only implemented in editor");
}

// Leaves the prototype without geometry, which is the state BuildSourceMeshes gives to one with no
// usable source.
void DetailDatabase::CleanupPrototype(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    // A per-patch resolution of 0 or less has no patch count.
    if (resolutionPerPatch <= 0)
    {
        ErrorString(Format("Detail resolution per patch must be positive (got %d); the detail resolution is unchanged", resolutionPerPatch));
        return;
    }
    // The division drops the remainder: a resolution of 100 with 16 per patch gives 6 patches a
    // side, covering 96 samples.
    m_PatchCount = std::clamp(resolution / resolutionPerPatch, 0, kMaxPatchCount);
    m_PatchSamples = std::clamp(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    // Clearing first makes every patch a new, empty one. A resize alone would keep old patches
    // whose counts were laid out for the former sample count, so changing the resolution discards
    // all painted detail.
    m_Patches.clear();
    m_Patches.resize((size_t)m_PatchCount * (size_t)m_PatchCount);
}

// map is the caller's array of width times height values, row by row. Only cells in patches that
// hold the layer are written; the others keep what the caller put there, so a caller that wants
// zeros has to fill the array before the call.
void DetailDatabase::GetLayer(int xBase, int yBase, int width, int height, int detailIndex, int* map) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int s = m_PatchSamples;
    ForEachPatchInRegion(m_PatchCount, s, xBase, yBase, width, height, [&](int px, int pz, int x0, int x1, int z0, int z1) {
        const DetailPatch& patch = *FindPatch(px, pz);
        for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        {
            if (patch.layerIndices[k] != detailIndex)
                continue;
            // Patch and local cell are turned back into a place in the region: with 16 samples,
            // patch 1, cell 2 and xBase 10, the column is 16 + 2 - 10 = 8. On the patch side,
            // layer 1, z 2, x 3 is count (16 + 2) * 16 + 3 = 291.
            for (int z = z0; z < z1; ++z)
                for (int x = x0; x < x1; ++x)
                    map[(pz * s + z - yBase) * width + (px * s + x - xBase)] = patch.numberOfObjects[((size_t)k * s + z) * s + x];
        }
    });
}

// Writes the region patch by patch, adding the layer where it is needed and taking it out again
// where nothing of it is left. All checks come before the first write, so a refused call leaves
// the patches unchanged.
void DetailDatabase::SetLayer(int xBase, int yBase, int width, int height, int detailIndex, const int* map)
{
    if (detailIndex < 0 || detailIndex >= (int)m_DetailPrototypes.size())
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    // A patch records its layers in bytes.
    if (detailIndex > 255)
    {
        ErrorString(Format("Detail index %d cannot be stored in a detail patch (at most 255); nothing is written", detailIndex));
        return;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int s = m_PatchSamples;
    ForEachPatchInRegion(m_PatchCount, s, xBase, yBase, width, height, [&](int px, int pz, int x0, int x1, int z0, int z1) {
        DetailPatch& patch = m_Patches[(size_t)px + (size_t)pz * (size_t)m_PatchCount];
        const int k = AddLayerIndex(detailIndex, patch);
        // Taken after AddLayerIndex, which may have moved the storage.
        uint8_t* counts = patch.numberOfObjects.data() + (size_t)k * s * s;
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x)
            {
                // The clamp has to come before the narrowing: 300 is stored as 255, where the cast
                // alone would give 44, and negative values become 0.
                const uint8_t value = (uint8_t)std::clamp(map[(pz * s + z - yBase) * width + (px * s + x - xBase)], 0, 255);
                // Writing a value that is already there does not mark the patch, so repainting the
                // same counts leaves it clean.
                if (counts[z * s + x] != value)
                {
                    counts[z * s + x] = value;
                    patch.dirty = true;
                }
            }
        // The whole layer is tested, not just the region, since cells outside it may still hold
        // counts. This also removes a layer that AddLayerIndex added a moment ago for a map of
        // zeros. After the removal counts no longer points at this layer, so it must stay the last
        // step.
        if (std::all_of(counts, counts + (size_t)s * s, [](uint8_t c) { return c == 0; }))
            RemoveLocalLayerIndex(k, patch);
    });
    // The users are told while the dirty flags still stand; with the reset first, IsPatchDirty
    // would answer false for every patch during the update.
    if (m_TerrainData != nullptr)
        m_TerrainData->UpdateUsers(TerrainData::kDetailLayerChanged);
    ResetDirtyDetails();
}

// Lists the layers of the patches the region touches, in ascending order and each once. With 5
// prototypes and two patches holding layers 3, 1 and 1, 7, it writes 1 and 3 and returns 2. With a
// null out it only counts, which lets a caller size the array first. A layer is listed when its
// patch holds it, even if its counts within the region are zero.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int width, int height, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return 0;
    }
    bool present[256] = {};
    ForEachPatchInRegion(m_PatchCount, m_PatchSamples, xBase, yBase, width, height, [&](int px, int pz, int, int, int, int) {
        for (uint8_t index : FindPatch(px, pz)->layerIndices)
            present[index] = true;
    });
    int count = 0;
    for (int index = 0; index < 256; ++index)
    {
        // A stored index past the prototypes names no layer.
        if (!present[index] || index >= (int)m_DetailPrototypes.size())
            continue;
        if (out != nullptr)
            out[count] = index;
        ++count;
    }
    return count;
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // Meshes and atlas are rebuilt before the users are told, so they find the new prototypes
    // ready.
    RefreshPrototypes();
    if (m_TerrainData != nullptr)
        m_TerrainData->UpdateUsers(TerrainData::kPrototypesChanged);
}

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    // RefreshPrototypes clears the flag, so repeated calls cost nothing until it is set again.
    if (m_IsPrototypesDirty)
        RefreshPrototypes();
}

namespace
{
// The mesh of a prototype's game object, when it is one the detail layers can copy: one
// renderer with exactly one material that resolves, and a mesh filter's mesh with positions,
// first uvs and triangles. texture is the material's "_MainTex" when that is a Texture2D.
bool CopyPrototypeMesh(DetailPrototype& p, Texture2D*& texture)
{
    // All reasons to refuse are tested before the first write to p, so a false result leaves the
    // prototype as it was.
    Korva::GameObject* go = p.prototype;
    if (go == nullptr)
        return false;
    Renderer* renderer = static_cast<Renderer*>(go->QueryComponentImplementation(kRendererClassID));
    MeshFilter* filter = static_cast<MeshFilter*>(go->QueryComponentImplementation(kMeshFilterClassID));
    if (renderer == nullptr || filter == nullptr || renderer->GetMaterialCount() != 1)
        return false;
    Korva::Material* material = renderer->GetMaterial(0);
    Mesh* mesh = filter->GetSharedMesh();
    if (material == nullptr || mesh == nullptr)
        return false;
    const VertexData& data = mesh->GetVertexData();
    const size_t count = mesh->GetVertexCount();
    // 65536 vertices is the most that 16-bit indices, 0 to 65535, can address.
    if (count == 0 || !data.HasChannel(kShaderChannelVertex) || !data.HasChannel(kShaderChannelTexCoord0) || count > 65536)
        return false;
    Mesh::TemporaryIndexContainer indices;
    mesh->GetTriangles(indices);
    if (indices.empty())
        return false;
    p.vertices.resize(count);
    mesh->ExtractVertexArray(p.vertices.data());
    p.uvs.resize(count);
    mesh->ExtractUvArray(0, p.uvs.data());
    // White stands in for meshes without vertex colours and is overwritten when the channel
    // exists. The normals below get an upward default the same way, so both arrays match the
    // vertex count.
    p.colors.assign(count, White());
    if (data.HasChannel(kShaderChannelColor))
        mesh->ExtractColorArray(p.colors.data());
    p.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    if (data.HasChannel(kShaderChannelNormal))
        mesh->ExtractNormalArray(p.normals.data());
    p.triangles.assign(indices.begin(), indices.end());
    static const Tintcraft::FastPropertyName mainTex("_MainTex");
    Texture* main = material->GetTexture(mainTex);
    // A missing texture or one of another class gives null, yet the copy still counts as a
    // success: the prototype keeps its mesh and has no source for the atlas.
    texture = main != nullptr && IsObjectOfClass<Texture2D>(*main) ? static_cast<Texture2D*>(main) : nullptr;
    return true;
}
} // namespace

// Rebuilds the arrays of each prototype with uvs of the source mesh or quad, not yet placed in the
// atlas. sources ends up parallel to m_DetailPrototypes, with null where there is no texture; the
// packing step depends on equal positions.
void DetailDatabase::BuildSourceMeshes(std::vector<Texture2D*>& sources)
{
    sources.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& p = m_DetailPrototypes[i];
        Texture2D* texture = nullptr;
        if (p.usePrototypeMesh != 0 && CopyPrototypeMesh(p, texture))
        {
            sources[i] = texture;
            continue;
        }
        // A prototype that asks for a mesh which could not be copied does not fall back to a quad,
        // even if it has a texture; it is emptied below.
        Texture2D* quadTexture = p.usePrototypeMesh == 0 ? (Texture2D*)p.prototypeTexture : nullptr;
        if (quadTexture != nullptr)
        {
            // The quad is one unit wide, centred on x, and stands on y 0. The corners run bottom
            // left, top left, top right, bottom right, and uvs and colours must keep that order;
            // the two triangles share the edge from 0 to 2.
            p.vertices = { Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f), Vector3f(0.5f, 0.0f, 0.0f) };
            p.uvs = { Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f) };
            // The alpha marks the top vertices, the ones that wave.
            p.colors = { Grey0(), White(), White(), Grey0() };
            p.triangles = { 0, 1, 2, 2, 3, 0 };
            // Vertex-lit quads turn an upward normal with the object.
            if (p.normals.size() != 4)
                p.normals.assign(4, Vector3f(0.0f, 1.0f, 0.0f));
            sources[i] = quadTexture;
            continue;
        }
        CleanupPrototype(p);
    }
}

namespace
{
void RemapUvs(DetailPrototype& p, const Rectf& r)
{
    // Maps uvs from the full texture into its rectangle: with x 0.5, y 0, width 0.25 and height
    // 0.5, the corner (1, 1) lands on (0.75, 0.5). The result replaces the input, so a second run
    // would shrink it again; RefreshPrototypes therefore rebuilds the meshes first.
    for (Vector2f& uv : p.uvs)
        uv = Vector2f(uv.x * r.width + r.x, uv.y * r.height + r.y);
}

TextureColorSpace AtlasColorSpace(const std::vector<Texture2D*>& sources)
{
    // The atlas has one colour space for all its parts, so a single source with a nonzero setting
    // decides it. Null entries are passed over.
    for (Texture2D* texture : sources)
        if (texture != nullptr && texture->GetStoredColorSpace() != 0)
            return (TextureColorSpace)1;
    return (TextureColorSpace)0;
}
} // namespace

// The texture is created on the first call and reused by later ones, so references to the atlas
// stay good across refreshes. sources must have one entry per prototype, as BuildSourceMeshes
// leaves it.
void DetailDatabase::PackAtlas(const std::vector<Texture2D*>& sources)
{
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = CreateObjectFromCode<Texture2D>(kAwakeCreatedOrInstantiated);
        if (m_AtlasTexture == nullptr)
            return;
        m_AtlasTexture->SetHideFlags(TerrainData::kGeneratedObjectHideFlags);
        m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask, 1);
        m_AtlasTexture->SetWrapMode(kTexWrapClamp);
    }
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(AtlasColorSpace(sources));
    std::vector<Rectf> rects(sources.size());
    if (!sources.empty())
        PackTextureAtlasSimple(m_AtlasTexture, kMaxAtlasSize, (int)sources.size(), sources.data(), rects.data(), 0, true, false);
    // Indexes sources and rects by prototype, which holds because BuildSourceMeshes sized them
    // alike.
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        RemapUvs(m_DetailPrototypes[i], sources[i] != nullptr ? rects[i] : Rectf());
}

void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> sources;
    BuildSourceMeshes(sources);
    // The loading thread packed the stored textures: register that atlas and take its layout,
    // when it covers every prototype. A shorter list is packed again here.
    const bool threadedAtlas = m_AtlasTexture != nullptr && m_AtlasTexture->GetInstanceID() == 0;
    if (threadedAtlas && m_PreloadTextureAtlasUVLayout.size() >= m_DetailPrototypes.size())
    {
        Object::AllocateAndAssignInstanceID(m_AtlasTexture);
        m_AtlasTexture->SetHideFlags(TerrainData::kGeneratedObjectHideFlags);
        m_AtlasTexture->SetWrapMode(kTexWrapClamp);
        // The layout is matched by position: entry i belongs to prototype i. The uvs are still
        // those of the source, as BuildSourceMeshes has just rebuilt them.
        for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
            RemapUvs(m_DetailPrototypes[i], m_PreloadTextureAtlasUVLayout[i]);
        m_AtlasTexture->AwakeFromLoad(kAwakeDefault);
        m_IsPrototypesDirty = false;
        return;
    }
    // PackAtlas sets flags and wrap mode only on a texture it creates itself. This one already
    // exists, so it has to be given its ID and settings before being packed again.
    if (threadedAtlas)
    {
        Object::AllocateAndAssignInstanceID(m_AtlasTexture);
        m_AtlasTexture->SetHideFlags(TerrainData::kGeneratedObjectHideFlags);
        m_AtlasTexture->SetWrapMode(kTexWrapClamp);
    }
    PackAtlas(sources);
    m_IsPrototypesDirty = false;
}

// Packs the atlas ahead of time and leaves it unregistered, with its layout, for RefreshPrototypes
// to take over.
void DetailDatabase::GenerateTextureAtlasThreaded()
{
    // Only a freshly read asset, which has no atlas yet, packs one here.
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures(m_PreloadTextureAtlasData.size(), nullptr);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        Object* object = Object::IDToPointerThreadSafe(m_PreloadTextureAtlasData[i].GetInstanceID());
        // It is all or nothing: one texture that is not loaded or is of another class ends the
        // attempt before anything is created, and RefreshPrototypes then packs from the
        // prototypes.
        if (object == nullptr || !IsObjectOfClass<Texture2D>(*object))
            return;
        textures[i] = static_cast<Texture2D*>(object);
    }
    const MemLabelId label(kMemBaseObjectId);
    Texture2D* atlas = KORVA_NEW_AS_ROOT_NO_POP(Texture2D, label)(label, kCreateOnLoadingThread);
    if (atlas == nullptr)
        return;
    atlas->Reset();
    atlas->AwakeFromLoadThreaded();
    // The allocation root opened with the texture is closed only after Reset and the threaded
    // awake, so that what they allocate falls under it.
    pop_allocation_root();
    m_AtlasTexture = atlas;
    // One rectangle per stored texture; RefreshPrototypes compares this size with the number of
    // prototypes to decide whether the layout can be used.
    m_PreloadTextureAtlasUVLayout.assign(textures.size(), Rectf());
    atlas->SetStoredColorSpaceNoDirtyNoApply(AtlasColorSpace(textures));
    PackTextureAtlasSimple(atlas, kMaxAtlasSize, (int)textures.size(), textures.data(), m_PreloadTextureAtlasUVLayout.data(), 0, false, false);
}
