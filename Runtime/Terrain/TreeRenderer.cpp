// TreeRenderer: its construction, the billboard geometry, the per-tree mesh renderers kept in
// step with the database, and the per-camera pass that sorts the trees into meshes and billboards.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Draws a terrain's trees for one camera at a time, near ones as meshes and far ones as
// billboards. Render walks a partition of the trees and sorts them into whole-leaf billboard
// batches, single billboards and mesh trees, then queues the billboards and updates the mesh
// trees' renderers. CollectTreeRenderers afterwards hands out the mesh renderers that pass chose,
// so it has to follow Render. The renderer entries run parallel to the database's instance list,
// and ReloadTrees or InjectTree must be called when that list changes.
constexpr size_t kRendererBlockSize = 8192;
constexpr int kBillboardMaterialHideFlags = 13;

// A tree's mesh renderer, stored in its tree renderer's linear allocator: deleting it runs the
// destructor only, and the allocator frees the memory of all of them at once.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    // Takes its memory from the allocator that a RendererAllocatorScope has set, so such a scope
    // must be alive wherever one of these renderers is made.
    static void* operator new(size_t size) { return s_Allocator != nullptr ? s_Allocator->Allocate(size, alignof(TreeMeshIntermediateRenderer)) : nullptr; }
    // Frees nothing on purpose: the memory belongs to the allocator's blocks and comes back when
    // DeleteTreeRenderers rewinds it.
    static void operator delete(void*) {}

    // The pass puts every mesh tree on the terrain's layer.
    void SetDrawLayer(int layer) { m_DrawLayer = (unsigned)layer < 32u ? layer : 0; }

    // Whether the renderer already draws with a copy of exactly this block (names, shapes and
    // value bits): copying it again and rehashing it would leave the renderer as it is.
    bool HoldsPropertyBlock(const MaterialPropertyBlock& block) const
    {
        // Only a renderer that points at its own block holds a copy to compare with; otherwise the
        // caller has to set the properties.
        if (m_CustomProperties != &m_OwnProperties)
            return false;
        // The counts are compared first, so the byte comparisons stay inside both blocks.
        // Comparing bits is stricter than comparing numbers for zeros: 0 and -0 count as
        // different, which costs one needless copy but never keeps an outdated value.
        const MaterialPropertyBlock& own = m_OwnProperties;
        return own.GetPropertyCount() == block.GetPropertyCount() && own.GetValueCount() == block.GetValueCount()
            && std::memcmp(own.GetProperties().data(), block.GetProperties().data(), block.GetPropertyCount() * sizeof(MaterialPropertyBlock::Property)) == 0
            && std::memcmp(own.GetValuesBegin(), block.GetValuesBegin(), block.GetValueCount() * sizeof(float)) == 0;
    }

    // The mesh-tree loop reaches renderers scattered over the allocator's blocks: it asks for
    // the fields it touches a few trees ahead. Only prefetched, never read here.
    void PrefetchFields() const
    {
        __builtin_prefetch(&m_LightmapIndex);
        __builtin_prefetch(&m_CustomProperties);
        __builtin_prefetch(&m_OwnProperties);
        __builtin_prefetch(&m_DrawLayer);
    }
    // Has to read the block's pointers and count to know where the arrays lie. The loop therefore
    // calls it closer to the tree's turn than PrefetchFields, which asks for those very fields.
    void PrefetchOwnProperties() const
    {
        __builtin_prefetch(m_OwnProperties.GetProperties().data());
        const char* values = reinterpret_cast<const char*>(m_OwnProperties.GetValuesBegin());
        for (size_t offset = 0; offset < m_OwnProperties.GetValueCount() * sizeof(float); offset += 64)
            __builtin_prefetch(values + offset);
    }

    // Shared by all tree renderers, since operator new has no other way to learn which allocator
    // to use. It is set only while a scope lasts.
    static ForwardLinearAllocator* s_Allocator;
};
ForwardLinearAllocator* TreeMeshIntermediateRenderer::s_Allocator = nullptr;

// Points the tree mesh renderers' storage at one renderer's allocator while it lasts.
struct RendererAllocatorScope
{
    // Scopes don't nest: the end of an inner one leaves the pointer null, not at the outer one's
    // allocator.
    explicit RendererAllocatorScope(ForwardLinearAllocator& allocator) { TreeMeshIntermediateRenderer::s_Allocator = &allocator; }
    ~RendererAllocatorScope() { TreeMeshIntermediateRenderer::s_Allocator = nullptr; }
};

constexpr int kGeneratedMeshHideFlags = 4;
// Index options of the billboard meshes: the sub-mesh spans every vertex and takes the mesh's
// bounds. The 32-bit list is narrowed by the mesh; no mesh holds more than 16384 trees.
constexpr int kBillboardIndexOptions = Mesh::kDontComputeSubMeshRange;

const Tintcraft::FastPropertyName kTreeMainTexProp("_MainTex");
// UpdateShaderProps puts this and the next four into the property block that the billboards are
// queued with.
const Tintcraft::FastPropertyName kTreeBillboardCameraRight("_TreeBillboardCameraRight");
const Tintcraft::FastPropertyName kTreeBillboardCameraUp("_TreeBillboardCameraUp");
const Tintcraft::FastPropertyName kTreeBillboardCameraFront("_TreeBillboardCameraFront");
const Tintcraft::FastPropertyName kTreeBillboardCameraPos("_TreeBillboardCameraPos");
const Tintcraft::FastPropertyName kTreeBillboardDistances("_TreeBillboardDistances");
// From here to _Wind the properties are set for each sub-mesh of a mesh tree by UpdateMeshTrees.
const Tintcraft::FastPropertyName kTreeBendTreeProp("_TerrainEngineBendTree");
const Tintcraft::FastPropertyName kTreeColorProp("_Color");
const Tintcraft::FastPropertyName kTreeCutoffProp("_Cutoff");
const Tintcraft::FastPropertyName kTreeScaleProp("_Scale");
const Tintcraft::FastPropertyName kTreeSquashPlaneNormalProp("_SquashPlaneNormal");
const Tintcraft::FastPropertyName kTreeSquashAmountProp("_SquashAmount");
const Tintcraft::FastPropertyName kTreeWindProp("_Wind");
// Global slots for up to four lights, filled by Render. Slot i of the directions belongs to slot i
// of the colours.
const Tintcraft::FastPropertyName kTerrainTreeLightDirections[4] = {
    Tintcraft::FastPropertyName("_TerrainTreeLightDirections0"), Tintcraft::FastPropertyName("_TerrainTreeLightDirections1"),
    Tintcraft::FastPropertyName("_TerrainTreeLightDirections2"), Tintcraft::FastPropertyName("_TerrainTreeLightDirections3") };
const Tintcraft::FastPropertyName kTerrainTreeLightColors[4] = {
    Tintcraft::FastPropertyName("_TerrainTreeLightColors0"), Tintcraft::FastPropertyName("_TerrainTreeLightColors1"),
    Tintcraft::FastPropertyName("_TerrainTreeLightColors2"), Tintcraft::FastPropertyName("_TerrainTreeLightColors3") };

Transform* TransformOf(const Behaviour& component)
{
    Korva::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// Gives null both for an index outside the records and for a prototype whose prefab gave no mesh,
// so callers need a single check before they use prototypes[index].
Mesh* PrototypeMesh(const std::vector<TreeDatabase::Prototype>& prototypes, int index)
{
    return (index >= 0 && index < static_cast<int>(prototypes.size())) ? static_cast<Mesh*>(prototypes[index].mesh) : nullptr;
}

// Takes the pointer by reference and clears it, so the owner can't keep a destroyed mesh and a
// second call does nothing.
void DestroyMesh(Mesh*& mesh)
{
    if (mesh != nullptr)
        DestroySingleObject(mesh);
    mesh = nullptr;
}

Mesh* CreateBillboardMesh(const char* name)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kAwakeCreatedOrInstantiated);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kGeneratedMeshHideFlags);
    if (name != nullptr)
        mesh->SetName(name);
    return mesh;
}

// Records that failed to load have empty material lists, so this tells whether there is anything
// at all to draw.
bool AnyPrototypeHasMaterials(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        if (!prototype.materials.empty())
            return true;
    return false;
}
}

// Multiplies the channels as fractions and rounds to the nearest step: 128 with 128 gives 0.252 *
// 255 = 64.25, stored as 64. A lightmap channel of 255 leaves the colour as it is.
ColorRGBA32 TreeBillboardColor(ColorRGBA32 color, ColorRGBA32 lightmapColor)
{
    const auto channel = [](uint8_t c, uint8_t lightmap) {
        const float value = std::max(0.0f, (c / 255.0f) * (lightmap / 255.0f));
        return static_cast<uint8_t>((value > 1.0f ? 255.0f : value * 255.0f) + 0.5f);
    };
    return ColorRGBA32(channel(color.r, lightmapColor.r), channel(color.g, lightmapColor.g), channel(color.b, lightmapColor.b), channel(color.a, lightmapColor.a));
}

// All four corners get the tree's own position; the offsets from it travel in the texture
// coordinates, for the shader to apply. The quad covers a square of the larger size: width 5.7 and
// height 4, all visible, give 2.85 to either side, a bottom of -0.85 and a top of 4.85, which is
// 5.7 in all. Before scaling, top minus bottom equals the larger size.
void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale, ColorRGBA32 color, const Rectf& strip)
{
    const float most = std::max(size.width, size.height);
    const float halfSize = most * widthScale * 0.5f;
    const float halfWidth = size.width * widthScale * 0.5f;
    const float bottom = -(size.height - size.visibleHeight + (most - size.height) * 0.5f) * heightScale;
    const float top = ((most - size.height) * 0.5f + size.visibleHeight) * heightScale;
    const float u[2] = { strip.x, strip.x + strip.width };
    // Bit 0 of the corner number means right and bit 1 means upper: lower left, lower right, upper
    // left, upper right. BuildTreeBillboardIndices relies on this order.
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool right = (corner & 1) != 0;
        const bool upper = (corner & 2) != 0;
        corners[corner].position = position;
        corners[corner].color = color;
        corners[corner].uv0 = Vector2f(u[right ? 1 : 0], upper ? halfSize : -halfSize);
        corners[corner].uv1 = Vector2f(right ? halfWidth : -halfWidth, upper ? top : bottom);
    }
}

// Runs from the mesh's lowest point to its visible height: with height 4 and visible height 3 it
// spans -1 to 3 around the tree's position. The half width is used on x and z alike, as the
// billboard isn't tied to either axis.
AABB TreeBillboardBounds(const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale)
{
    const float halfWidth = size.width * widthScale * 0.5f;
    return AABB(Vector3f(position.x, position.y + (size.visibleHeight - 0.5f * size.height) * heightScale, position.z),
                Vector3f(halfWidth, 0.5f * size.height * heightScale, halfWidth));
}

// The entries are places in the vertex buffer, not instance numbers, and their order is the
// drawing order. Place 2 has its corners at 8 to 11 and gives the triangles 8, 9, 10 and 10, 9,
// 11.
void BuildTreeBillboardIndices(const std::vector<int>& vertexOrder, std::vector<uint32_t>& indices)
{
    indices.resize(vertexOrder.size() * 6);
    uint32_t* out = indices.data();
    for (int tree : vertexOrder)
    {
        const uint32_t b = static_cast<uint32_t>(tree) * 4;
        const uint32_t quad[6] = { b, b + 1, b + 2, b + 2, b + 1, b + 3 };
        out = std::copy(quad, quad + 6, out);
    }
}

// Moves the centre so that the bottom of the box stays where it is while the height grows. A box
// from 0 to 4 scaled by 1.5 has its centre at 2 + 2 * 0.5 = 3 and extent 3, so it runs from 0 to
// 6.
AABB ScaledTreeMeshBounds(const AABB& meshBounds, float widthScale, float heightScale)
{
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    return AABB(Vector3f(c.x, c.y + e.y * (heightScale - 1.0f), c.z), Vector3f(e.x * widthScale, e.y * heightScale, e.z * widthScale));
}

TreePassDistances ComputeTreePassDistances(bool billboardsSupported, float billboardDistance, float treeDistance, float crossFadeLength)
{
    // Without billboards nothing can take over from the meshes, so the trees end at the billboard
    // distance and there is no band to fade in.
    if (!billboardsSupported)
        return TreePassDistances{ billboardDistance, 0.0f, billboardDistance };
    // With distances of 50 and 60 and a band of 20, the band is cut to 10, so it ends at 60. A
    // negative length counts as 0.
    const float billboard = std::min(billboardDistance, treeDistance);
    // The band never reaches past the tree distance.
    const float crossFade = crossFadeLength < 0.0f ? 0.0f : std::min(treeDistance - billboard, crossFadeLength);
    return TreePassDistances{ billboard, crossFade, treeDistance };
}

// The height is left out, so a camera high above a leaf is as near as one on the ground. Inside
// the box's outline the result is 0. On one axis, a point at 10 and a box centred at 4 with extent
// 2 give a gap of 4 and add 16.
float SqrHorizontalDistance(const Vector3f& point, const AABB& box)
{
    const auto axis = [](float p, float centre, float extent) {
        const float d = std::fabs(p - centre) - extent;
        return d > 0.0f ? d * d : 0.0f;
    };
    return axis(point.x, box.m_Center.x, box.m_Extent.x) + axis(point.z, box.m_Center.z, box.m_Extent.z);
}

// Places the camera in a grid of nine cells around the leaf: x adds 0, 1 or 2 from the low side to
// the high side, and z adds 0, 3 or 6 from the high side to the low side. A camera past the high x
// side and level in z gives 2 + 3 = 5. Cell 4 is the leaf's own area.
int TreeLeafSortIndex(const Vector3f& camera, const AABB& leafBounds)
{
    const Vector3f& c = leafBounds.m_Center;
    const Vector3f& e = leafBounds.m_Extent;
    const int xPart = camera.x > c.x + e.x ? 2 : (camera.x > c.x - e.x ? 1 : 0);
    const int zPart = camera.z > c.z + e.z ? 0 : (camera.z > c.z - e.z ? 3 : 6);
    return xPart + zPart;
}

namespace SortUtility
{
// Entry i points from the leaf towards the camera's cell i, so the layout must match
// TreeLeafSortIndex. The diagonals aren't unit length, which does no harm, because the keys are
// only compared within one direction.
const Vector3f sortDirections[9] = {
    Vector3f(-1.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 1.0f),
    Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),
    Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, -1.0f),
};
}

// Returns places within leafInstances, which are also places in the leaf's vertex buffer, because
// the mesh is written in that order. For cell 5 and trees at x = 0.2, 0.8 and 0.5 the order is 0,
// 2, 1. A camera above the leaf, or an index outside 0 to 8, keeps the leaf's order.
void OrderBillboardsBackToFront(const std::vector<TreeInstance>& instances, const std::vector<int>& leafInstances, int sortIndex, std::vector<int>& order)
{
    struct Item
    {
        int place;
        float key;
    };
    const bool above = sortIndex < 0 || sortIndex > 8 || sortIndex == 4;
    std::vector<Item> items(leafInstances.size());
    for (size_t j = 0; j < leafInstances.size(); ++j)
    {
        items[j].place = static_cast<int>(j);
        const int instance = leafInstances[j];
        const bool known = instance >= 0 && instance < static_cast<int>(instances.size());
        items[j].key = (above || !known) ? 0.0f : Dot(instances[instance].position, SortUtility::sortDirections[sortIndex]);
    }
    // Smallest first: farthest from the camera's cell.
    if (!above)
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    order.resize(items.size());
    for (size_t j = 0; j < items.size(); ++j)
        order[j] = items[j].place;
}

// Gives 1 up to the billboard distance and 0 at the end of the band, with a smooth step between.
// For a billboard distance of 50, a band of 20 and a tree at 55, s is 15 / 20 = 0.75 and the
// result is 0.84375.
float TreeCrossFade(float sqrDistance, float billboardDistance, float crossFadeLength)
{
    // A band of no length can't be divided by. The answer is then a whole mesh, at any distance.
    if (std::fabs(crossFadeLength) < 1e-6f)
        return 1.0f;
    const float s = std::clamp((billboardDistance + crossFadeLength - std::sqrt(sqrDistance)) / crossFadeLength, 0.0f, 1.0f);
    return 3.0f * s * s - 2.0f * s * s * s;
}

// Joins a steady lean along the wind with a small sway driven by noise. The wind's x and z give
// direction and strength, and its w the turbulence. Both parts grow with bend, so a bend of 0
// gives no turn at all.
Quaternionf ComputeTreeBendRotation(float bend, const Vector4f& wind, const Vector3f& centre, float time)
{
    constexpr float kDegreesToRadians = 0.017453292f;
    Quaternionf lean = Quaternionf::identity;
    const float horizontal = std::sqrt(wind.z * wind.z + wind.x * wind.x);
    // Below this strength the wind has no usable direction, and dividing by it to get the axis
    // would fail for 0.
    if (horizontal > 1e-5f)
    {
        // About the horizontal axis at right angles to the wind: the top tilts along the wind.
        const Vector3f axis(wind.z / horizontal, 0.0f, -wind.x / horizontal);
        // The last factor of 0.5 is there because a quaternion holds half the angle: bend 1 and a
        // wind strength of 1 tilt the tree by 7 degrees.
        const float theta = bend * 7.0f * kDegreesToRadians * horizontal * 0.5f;
        const float s = std::sin(theta);
        lean = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(theta));
    }
    const float k = bend * kDegreesToRadians * wind.w;
    // Without turbulence the sway is no turn whatever the noise says.
    if (k == 0.0f)
        return lean;
    // The position is part of the noise input, so trees in different places sway out of step,
    // while the time makes the noise run on.
    const float nz = PerlinNoise::Noise(centre.z * 0.22f - 4.3f * time, centre.z * 9.005f);
    const float nx = PerlinNoise::Noise(centre.x * 0.22f - 4.7f * time, centre.x * 9.005f);
    // The noise runs about -0.69 to 0.79: moved and scaled to 0 to 1.
    const Quaternionf sway = EulerToQuaternion(Vector3f((nx + 0.69f) / 1.483f * 0.7f * k, 0.0f, (nz + 0.69f) / 1.483f * 0.5f * k));
    return lean * sway;
}

// Adding 1 to the lightmap value lets a shift by 8 bits stand in for a division by 255: 255 keeps
// the colour whole, and 128 with 128 gives 16512 >> 8 = 64. The shift rounds down, unlike
// TreeBillboardColor.
ColorRGBAf TreeTintColor(ColorRGBA32 color, ColorRGBA32 lightmapColor)
{
    const auto channel = [](uint8_t c, uint8_t lightmap) { return static_cast<float>((c * (lightmap + 1)) >> 8) / 255.0f; };
    return ColorRGBAf(channel(color.r, lightmapColor.r), channel(color.g, lightmapColor.g), channel(color.b, lightmapColor.b), channel(color.a, lightmapColor.a));
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_TerrainSize(Vector3f::zero)
    , m_Position(position)
    , m_LightmapIndex(lightmapIndex)
    , m_RendererAllocator(kRendererBlockSize, kMemTerrain)
    , m_TreeSceneNodes(kMemTerrain)
    , m_TreeBoundingBoxes(kMemTerrain)
    , m_InstanceRenderers(kMemTerrain)
{
    // With nothing to draw, the constructor stops before m_Database is set, and the methods that
    // check it return at once.
    if (!AnyPrototypeHasMaterials(database))
        return;
    m_Database = &database;
    // The tree positions are fractions of this size, so it must be known before the partition and
    // the renderers are built.
    if (TerrainData* data = database.GetSourceData())
        m_TerrainSize = data->GetHeightmap().GetSize();

    // Made before the billboard material, which takes the atlas texture as its main texture.
    m_ImposterRenderTexture = KORVA_NEW(ImposterRenderTexture, kMemTerrain)(database);

    ScriptMapper* shaders = GetScriptMapperPtr();
    Shader* shader = shaders != nullptr ? shaders->FindShader(KorvaStr("Hidden/TerrainEngine/BillboardTree")) : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = shaders != nullptr ? shaders->FindShader(KorvaStr("Diffuse")) : nullptr;
    }
    // Without either shader there is no billboard material, and no billboards are drawn.
    if (shader != nullptr)
    {
        m_BillboardMaterial = Korva::Material::CreateMaterial(*shader, kBillboardMaterialHideFlags);
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(kTreeMainTexProp) && m_ImposterRenderTexture->GetTexture() != nullptr)
            m_BillboardMaterial->SetTexture(kTreeMainTexProp, m_ImposterRenderTexture->GetTexture());
    }

    // Without trees there is no partition, and Render returns early. ReloadTrees or InjectTree
    // builds it when trees arrive.
    if (database.GetInstances().empty() || database.GetPrototypes().empty())
        return;
    m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(database, m_Position, m_TerrainSize, kDefaultMaxLeafSize);
    // Goes through the instances in order, because entry i of m_InstanceRenderers has to describe
    // instance i.
    for (size_t i = 0; i < database.GetInstances().size(); ++i)
        CreateTreeRenderer(static_cast<int>(i));
}

// The order matters: the billboard meshes are reached through the leaves of the last pass, so they
// go first and the partition last. The material is destroyed before the atlas whose texture it
// uses.
TreeRenderer::~TreeRenderer()
{
    CleanupBillboardMeshes();
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    DeleteTreeRenderers();
    if (m_ImposterRenderTexture != nullptr)
        KORVA_DELETE(m_ImposterRenderTexture, kMemTerrain);
    DeleteBinaryTree();
}

// Scales the stored fractions by the terrain's size and moves them by its position. On a terrain
// of 100 by 50 by 100 at x = 10, a tree at (0.5, 0.5, 0.25) stands at x = 60 and 25 above the
// terrain's base.
Vector3f TreeRenderer::GetPosition(const TreeInstance& tree) const
{
    return Vector3f(m_Position.x + tree.position.x * m_TerrainSize.x, m_Position.y + tree.position.y * m_TerrainSize.y, m_Position.z + tree.position.z * m_TerrainSize.z);
}

// The batches point at leaves of this partition, so both are dropped together. Whoever needs the
// batches to reach their meshes must do so before this call.
void TreeRenderer::DeleteBinaryTree()
{
    if (m_TreeBinaryTree != nullptr)
        KORVA_DELETE(m_TreeBinaryTree, kMemTerrain);
    m_TreeBinaryTree = nullptr;
    m_RenderedBatches.clear();
}

// Adds exactly one entry on every path, even for a tree that can't be drawn, since a missing entry
// would shift all later ones off their instances. Without a mesh the entry is -1 and 0; with a
// mesh but no materials its count is 0.
void TreeRenderer::CreateTreeRenderer(int instance)
{
    InstanceRenderers entry = { -1, 0 };
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    Mesh* mesh = PrototypeMesh(prototypes, tree.index);
    if (mesh == nullptr)
    {
        m_InstanceRenderers.push_back(entry);
        return;
    }
    const TreeDatabase::Prototype& prototype = prototypes[tree.index];
    Matrix4x4f matrix;
    // The matrix carries the position only. The tree's scale goes to the shader as _Scale, which
    // is why the bounds below are scaled by hand.
    matrix.SetTranslate(GetPosition(tree));
    entry.first = static_cast<int>(m_TreeSceneNodes.size());
    // A sub-mesh without a material, or a material without a sub-mesh, can't be drawn, so the
    // smaller count decides.
    entry.count = std::min(static_cast<int>(prototype.materials.size()), static_cast<int>(mesh->GetSubMeshCount()));
    m_InstanceRenderers.push_back(entry);
    if (entry.count <= 0)
        return;

    const AABB localBounds = ScaledTreeMeshBounds(mesh->GetBounds(), tree.widthScale, tree.heightScale);
    RendererAllocatorScope scope(m_RendererAllocator);
    for (int subMesh = 0; subMesh < entry.count; ++subMesh)
    {
        TreeMeshIntermediateRenderer* renderer = new TreeMeshIntermediateRenderer();
        if (renderer == nullptr)
        {
            ErrorString("The tree renderer could not store a tree's mesh renderer");
            m_InstanceRenderers.back().count = subMesh;
            return;
        }
        renderer->Initialize(matrix, mesh, localBounds, PPtr<Korva::Material>(prototype.materials[subMesh]), 0, false, false, subMesh);
        // The scene node and the world box are added together, so one index serves both lists;
        // CollectTreeRenderers relies on it.
        m_TreeSceneNodes.push_back(SceneNode(renderer, 0));
        AABB world;
        renderer->GetWorldAABB(world);
        m_TreeBoundingBoxes.push_back(world);
    }
}

// Runs the destructors before the rewind gives up the memory under them. The scene nodes still
// hold the old pointers afterwards, so a caller that goes on using this object has to clear the
// lists, as ReloadTrees does.
void TreeRenderer::DeleteTreeRenderers()
{
    {
        RendererAllocatorScope scope(m_RendererAllocator);
        for (SceneNode& node : m_TreeSceneNodes)
            delete static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
    }
    m_RendererAllocator.Rewind();
}

// Builds everything that is indexed by instance again. The mesh tree list is cleared too, because
// its numbers refer to the old instance list until the next Render fills it.
void TreeRenderer::ReloadTrees(int maxLeafSize)
{
    if (m_Database == nullptr)
        return;
    DeleteBinaryTree();
    if (!m_Database->GetInstances().empty())
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_Position, m_TerrainSize, maxLeafSize);
    DeleteTreeRenderers();
    m_TreeSceneNodes.clear();
    m_TreeBoundingBoxes.clear();
    m_InstanceRenderers.clear();
    m_FullTrees.clear();
    for (size_t i = 0; i < m_Database->GetInstances().size(); ++i)
        CreateTreeRenderer(static_cast<int>(i));
}

// Takes the last instance in the database instead of the argument, so the tree must have been
// appended already. Call it once for each added tree: it adds one entry, and a skipped call would
// leave the entries out of step with the instances.
void TreeRenderer::InjectTree(const TreeInstance&)
{
    if (m_Database == nullptr || m_Database->GetInstances().empty())
        return;
    if (m_TreeBinaryTree == nullptr || !TreeBinaryTreeBuilder::AddLastTree(*m_TreeBinaryTree, m_Position, m_TerrainSize, kDefaultMaxLeafSize))
    {
        // The old leaves are gone with the old tree; no batch of the last pass may point at them.
        DeleteBinaryTree();
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_Position, m_TerrainSize, kDefaultMaxLeafSize);
    }
    CreateTreeRenderer(static_cast<int>(m_Database->GetInstances().size()) - 1);
}

// The database has removed the trees already: everything is rebuilt from what is left.
void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
    ReloadTrees(kDefaultMaxLeafSize);
}

// Writes four vertices for each tree in the order given, so trees[k] has the vertices 4k to 4k +
// 3. Batches leave the indices out, because SetBatchIndices writes them for the camera's cell.
// Single billboards come sorted and have theirs written here in plain order.
void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool buildIndices)
{
    if (m_Database == nullptr)
        return;
    size_t count = trees.size();
    // 16384 trees use 65536 vertices, numbered 0 to 65535, which is the most that 16-bit indices
    // can reach.
    if (count > kMaxTreesWith16BitIndices)
    {
        ErrorString("A tree billboard mesh can hold 16384 trees; the rest are left out");
        count = kMaxTreesWith16BitIndices;
    }
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    const std::vector<Rectf>* areas = m_ImposterRenderTexture != nullptr ? &m_ImposterRenderTexture->GetAreas() : nullptr;

    mesh.ResizeVertices(static_cast<unsigned>(count * 4), kTreeBillboardChannelMask);
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
    const bool deviceOrder = mesh.GetColorsInDeviceOrder();

    AABB bounds = AABB::zero;
    for (size_t k = 0; k < count; ++k)
    {
        const int instance = trees[k];
        if (instance < 0 || instance >= static_cast<int>(instances.size()))
            continue;
        const TreeInstance& tree = instances[instance];
        const bool known = tree.index >= 0 && tree.index < static_cast<int>(prototypes.size());
        TreeBillboardSize size = { 1.0f, 1.0f, 1.0f };
        if (known)
            size = TreeBillboardSize{ prototypes[tree.index].treeWidth, prototypes[tree.index].treeHeight, prototypes[tree.index].treeVisibleHeight };
        const Rectf strip = (known && areas != nullptr && tree.index < static_cast<int>(areas->size())) ? (*areas)[tree.index] : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        ColorRGBA32 color = TreeBillboardColor(tree.color, tree.lightmapColor);
        // Red and blue change places when the mesh keeps its colours in the device's order, as the
        // vertex data is written directly.
        if (deviceOrder)
            std::swap(color.r, color.b);
        const Vector3f position = GetPosition(tree);

        TreeBillboardVertex corners[4];
        WriteTreeBillboardVertices(corners, position, size, tree.widthScale, tree.heightScale, color, strip);
        for (int corner = 0; corner < 4; ++corner)
        {
            const size_t v = k * 4 + corner;
            positions[v] = corners[corner].position;
            colors[v] = corners[corner].color;
            uv0[v] = corners[corner].uv0;
            uv1[v] = corners[corner].uv1;
        }
        const AABB box = TreeBillboardBounds(position, size, tree.widthScale, tree.heightScale);
        // The first tree's box starts the bounds. Growing from the zero box would pull in the
        // world's origin, however far away the trees are.
        if (k == 0)
            bounds = box;
        else
        {
            bounds.Encapsulate(box.m_Center - box.m_Extent);
            bounds.Encapsulate(box.m_Center + box.m_Extent);
        }
    }
    // The bounds are set by hand because the four corners of a tree share one position; bounds
    // measured from the vertices would leave out the size of the billboards.
    mesh.SetBounds(bounds);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);

    if (!buildIndices)
        return;
    std::vector<int> order(count);
    // The caller's order is the drawing order, so the places simply run from 0 up.
    for (size_t k = 0; k < count; ++k)
        order[k] = static_cast<int>(k);
    std::vector<uint32_t> indices;
    BuildTreeBillboardIndices(order, indices);
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1);
    mesh.SetIndicesComplex(indices.data(), static_cast<unsigned>(indices.size()), 0, kPrimitiveTriangles, kBillboardIndexOptions);
}

void TreeRenderer::CleanupBillboardMeshes()
{
    // Going through the last pass's batches is enough: Render destroys the mesh of any leaf that
    // it doesn't draw again, so no other leaf keeps one.
    for (TreeBinaryTree* leaf : m_RenderedBatches)
    {
        if (leaf->meshState == 0)
            continue;
        DestroyMesh(leaf->mesh);
        leaf->meshState = 0;
    }
    m_RenderedBatches.clear();
    DestroyMesh(m_BillboardMesh);
    for (Mesh*& mesh : m_OverflowBillboardMeshes)
        DestroyMesh(mesh);
    m_OverflowBillboardMeshes.clear();
}

bool TreeRenderer::BillboardsSupported() const
{
    // Without a billboard material (no billboard shader, not even "Diffuse") there are no
    // billboards either: trees end at the billboard distance as without render textures.
    return m_ImposterRenderTexture != nullptr && m_ImposterRenderTexture->IsSupported() && m_BillboardMaterial != nullptr;
}

// First sorts the trees into batches, single billboards and mesh trees, then sets lights, atlas
// and shader values, and last queues the billboards and updates the mesh trees. The steps share
// m_PropertyBlock and the distances kept in members, so their order matters.
void TreeRenderer::Render(Camera& camera, const dynamic_array<Light*>& lights, float billboardDistance, float treeDistance, float crossFadeLength, int, int layer)
{
    if (m_TreeBinaryTree == nullptr || m_Database == nullptr)
        return;

    // Render textures came or went since the atlas was made: a new atlas for the new state.
    const bool renderTextures = RenderTexture::IsEnabled();
    if (m_ImposterRenderTexture == nullptr || renderTextures != m_ImposterRenderTexture->IsSupported())
    {
        if (m_ImposterRenderTexture != nullptr)
            KORVA_DELETE(m_ImposterRenderTexture, kMemTerrain);
        m_ImposterRenderTexture = KORVA_NEW(ImposterRenderTexture, kMemTerrain)(*m_Database);
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(kTreeMainTexProp))
            m_BillboardMaterial->SetTexture(kTreeMainTexProp, m_ImposterRenderTexture->GetTexture());
    }
    // Asked after the atlas may have been made anew, since the answer depends on the current
    // atlas.
    const bool billboards = BillboardsSupported();

    const TreePassDistances distances = ComputeTreePassDistances(billboards, billboardDistance, treeDistance, crossFadeLength);
    m_CrossFadeLength = distances.crossFade;
    // The limits are kept squared, so the tests for each leaf and tree need no square root.
    m_SqrBillboardTreeDistance = distances.billboard * distances.billboard;
    m_SqrTreeDistance = distances.tree * distances.tree;
    m_SqrCrossFadeEndDistance = (distances.billboard + distances.crossFade) * (distances.billboard + distances.crossFade);

    const Vector3f cameraPosition = camera.GetPosition();
    const Transform* cameraTransform = TransformOf(camera);
    const Vector3f forward = cameraTransform != nullptr ? cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    // Last pass's batches are kept only if this pass draws them again.
    std::vector<TreeBinaryTree*> previousBatches(m_RenderedBatches);
    // A leaf's meshState is 0 without a mesh, 1 when drawn in the current pass and -1 when drawn
    // in the last one and not yet in this one. RenderBatch turns -1 back to 1 and so keeps the
    // mesh.
    for (TreeBinaryTree* leaf : previousBatches)
        if (leaf->meshState == 1)
            leaf->meshState = -1;
    m_RenderedBatches.clear();
    m_FullTrees.clear();

    std::vector<TreeInstance>& instances = m_Database->GetInstances();
    // The squared horizontal distance is written into the database's own instances. The partition
    // walk, the sort of the single billboards and the cross-fade all read it, so it has to be
    // fresh for this camera before any of them runs.
    for (TreeInstance& tree : instances)
    {
        const Vector3f position = GetPosition(tree);
        const float dx = position.x - cameraPosition.x;
        const float dz = position.z - cameraPosition.z;
        tree.temporaryDistance = dx * dx + dz * dz;
    }

    std::vector<int> singleBillboards;
    RenderRecurse(m_TreeBinaryTree, planes, singleBillboards, cameraPosition);

    // Leaves still at -1 weren't drawn this time. Their meshes go, which limits the memory to the
    // batches in use.
    for (TreeBinaryTree* leaf : previousBatches)
    {
        if (leaf->meshState != -1)
            continue;
        DestroyMesh(leaf->mesh);
        leaf->meshState = 0;
    }

    // Farthest first, so blended billboards cover what lies behind them.
    std::sort(singleBillboards.begin(), singleBillboards.end(), [&instances](int a, int b) { return instances[a].temporaryDistance > instances[b].temporaryDistance; });

    Tintcraft::PropertySheet* globals = Tintcraft::g_GlobalProperties;
    // The global slots hold four lights; any further ones are ignored. Without global properties
    // the count is 0, and both loops are skipped.
    const size_t lightCount = globals != nullptr ? std::min<size_t>(lights.size(), 4) : 0;
    for (size_t i = 0; i < lightCount; ++i)
    {
        const Light* light = lights[i];
        const Transform* lightTransform = light != nullptr ? TransformOf(*light) : nullptr;
        const Vector3f direction = lightTransform != nullptr ? RotateVectorByQuat(lightTransform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
        // The light's forward direction is turned round, so the stored vector points towards the
        // light. A null light gets a default direction and a black colour, which adds nothing.
        globals->SetVector(kTerrainTreeLightDirections[i], -direction.x, -direction.y, -direction.z, 0.0f);
        ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
        if (light != nullptr)
        {
            const ColorRGBAf& c = light->GetColor();
            const float intensity = light->GetIntensity();
            // The intensity is multiplied in before the colour space conversion, so the conversion
            // applies to the brightened colour.
            color = GammaToActiveColorSpace(ColorRGBAf(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity));
        }
        globals->SetVector(kTerrainTreeLightColors[i], color.r, color.g, color.b, color.a);
    }
    // The unused slots go dark; their directions keep whatever an earlier pass left.
    for (size_t i = lightCount; i < 4 && globals != nullptr; ++i)
        globals->SetVector(kTerrainTreeLightColors[i], 0.0f, 0.0f, 0.0f, 0.0f);

    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    if (m_ImposterRenderTexture->IsSupported())
        m_ImposterRenderTexture->UpdateImposters(camera);
    // Comes after the atlas update, because it reads the atlas's camera axes and factors, and
    // before the billboards are queued with the block it fills.
    UpdateShaderProps(camera);

    if (billboards)
    {
        // A leaf whose mesh couldn't be made is still listed as a batch, so the mesh is checked
        // here.
        for (TreeBinaryTree* leaf : m_RenderedBatches)
            if (leaf->mesh != nullptr)
                QueueBillboards(camera, *leaf->mesh, layer);
        RenderSingleBillboards(camera, singleBillboards, layer);
    }

    // Comes after the billboards, because it clears and refills the property block they are queued
    // with.
    UpdateMeshTrees(forward, layer);
}

// The vertices already hold world positions, so the matrix is the identity.
void TreeRenderer::QueueBillboards(Camera& camera, Mesh& mesh, int layer)
{
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, PPtr<Korva::Material>(m_BillboardMaterial), layer, true, true, 0, &camera);
    if (renderer != nullptr)
        renderer->SetPropertyBlock(m_PropertyBlock);
}

void TreeRenderer::RenderSingleBillboards(Camera& camera, const std::vector<int>& sortedTrees, int layer)
{
    // One mesh per 16384 trees, in the sorted order, so that 16-bit indices reach every corner.
    const size_t meshCount = (sortedTrees.size() + kMaxTreesWith16BitIndices - 1) / kMaxTreesWith16BitIndices;
    // Drops the extra meshes this pass doesn't need. With 40000 trees meshCount is 3, so two extra
    // meshes stay; with 16384 or fewer, none do.
    while (m_OverflowBillboardMeshes.size() + 1 > meshCount && !m_OverflowBillboardMeshes.empty())
    {
        DestroyMesh(m_OverflowBillboardMeshes.back());
        m_OverflowBillboardMeshes.pop_back();
    }
    // The first mesh stays for the next pass that needs it; the extra ones go.
    if (sortedTrees.empty())
        return;
    while (m_OverflowBillboardMeshes.size() + 1 < meshCount)
        m_OverflowBillboardMeshes.push_back(nullptr);
    for (size_t chunk = 0; chunk < meshCount; ++chunk)
    {
        // Chunk 0 uses the lasting mesh and chunk n the extra mesh n - 1. The reference lets a
        // newly made mesh be stored in its slot.
        Mesh*& mesh = chunk == 0 ? m_BillboardMesh : m_OverflowBillboardMeshes[chunk - 1];
        if (mesh == nullptr)
        {
            mesh = CreateBillboardMesh(nullptr);
            if (mesh == nullptr)
                return;
            // The vertices are written again in each pass that uses the mesh, since the set and
            // order of the trees follow the camera.
            mesh->MarkDynamic();
        }
        const size_t first = chunk * kMaxTreesWith16BitIndices;
        // The last chunk takes what is left: of 40000 trees, the third mesh gets 7232.
        const size_t last = std::min(sortedTrees.size(), first + kMaxTreesWith16BitIndices);
        const std::vector<int> part(sortedTrees.begin() + static_cast<ptrdiff_t>(first), sortedTrees.begin() + static_cast<ptrdiff_t>(last));
        GenerateBillboardMesh(*mesh, part, true);
        QueueBillboards(camera, *mesh, layer);
    }
}

// Decides for a node as a whole where it can and goes down to its trees only where the leaf
// reaches into the cross-fade band or nearer. The results go to m_RenderedBatches,
// singleBillboards and m_FullTrees.
void TreeRenderer::RenderRecurse(TreeBinaryTree* node, const Plane* planes, std::vector<int>& singleBillboards, const Vector3f& cameraPosition)
{
    if (node == nullptr)
        return;
    // Measured to the nearest point of the bounds, so a node beyond the tree distance has no tree
    // within it and is dropped with its children.
    const float sqrDistance = SqrHorizontalDistance(cameraPosition, node->bounds);
    if (sqrDistance > m_SqrTreeDistance)
        return;
    // Wholly outside the view: the camera's own culling decides about the mesh renderers.
    if (!IntersectAABBFrustumFull(node->bounds, planes))
    {
        m_FullTrees.insert(m_FullTrees.end(), node->instances.begin(), node->instances.end());
        return;
    }
    // An empty instance list marks an inner node; trees are held by the leaves.
    if (node->instances.empty())
    {
        // The far side of the plane first: back to front.
        const bool positive = node->plane.GetDistanceToPoint(cameraPosition) > 0.0f;
        RenderRecurse(positive ? node->right : node->left, planes, singleBillboards, cameraPosition);
        RenderRecurse(positive ? node->left : node->right, planes, singleBillboards, cameraPosition);
        return;
    }

    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    // Even the nearest point of the leaf lies past the band, so all its trees are billboards and
    // can share one mesh that stays from pass to pass.
    if (sqrDistance > m_SqrCrossFadeEndDistance)
    {
        // Coincident trees make leaves of any size; one past what a mesh's 16-bit indices reach
        // draws its trees as single billboards instead.
        if (node->instances.size() > kMaxTreesWith16BitIndices)
        {
            for (int instance : node->instances)
                if (instance >= 0 && instance < static_cast<int>(instances.size()))
                    singleBillboards.push_back(instance);
            return;
        }
        node->targetSortIndex = TreeLeafSortIndex(cameraPosition, node->bounds);
        // Must come before the comparison: for a new mesh it resets sortIndex to -1, which no cell
        // from 0 to 8 equals, so the indices are certain to be written. A kept mesh gets new
        // indices only when the camera has moved to another cell.
        RenderBatch(*node, sqrDistance);
        if (node->targetSortIndex != node->sortIndex)
            SetBatchIndices(*node, node->targetSortIndex);
        return;
    }

    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    for (int instance : node->instances)
    {
        // The partition is rebuilt whenever the instances change; an index past them is skipped.
        if (instance < 0 || instance >= static_cast<int>(instances.size()))
            continue;
        const TreeInstance& tree = instances[instance];
        // The leaf is partly near, so each tree is judged by its own distance. With a billboard
        // distance of 50, a band of 20 and a tree distance of 200, a tree at 60 is a mesh, one at
        // 80 a billboard, and one at 200 isn't drawn.
        if (tree.temporaryDistance >= m_SqrTreeDistance)
            continue;
        if (tree.temporaryDistance > m_SqrCrossFadeEndDistance)
        {
            const AABB bounds = (tree.index >= 0 && tree.index < static_cast<int>(prototypes.size())) ? prototypes[tree.index].bounds : AABB::zero;
            const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
            // The prototype's box is scaled as the tree is and moved to its place, so a tree whose
            // position is just out of view still counts when its crown reaches in.
            const AABB box(GetPosition(tree) + Scale(bounds.m_Center, scale), Scale(bounds.m_Extent, scale));
            if (IntersectAABBFrustumFull(box, planes))
            {
                singleBillboards.push_back(instance);
                continue;
            }
        }
        // Reached by trees up to the end of the band, and by farther ones whose box is out of
        // view, which get no billboard.
        m_FullTrees.push_back(instance);
    }
}

// Makes the mesh only for a leaf in state 0; otherwise the vertices of an earlier pass are used
// again, as they don't depend on the camera.
void TreeRenderer::RenderBatch(TreeBinaryTree& leaf, float)
{
    if (leaf.meshState == 0)
    {
        DestroyMesh(leaf.mesh);
        leaf.mesh = CreateBillboardMesh("tree billboard");
        if (leaf.mesh != nullptr)
            GenerateBillboardMesh(*leaf.mesh, leaf.instances, false);
        // Marks the new mesh as having no indices yet, which makes RenderRecurse write them.
        leaf.sortIndex = -1;
    }
    leaf.meshState = 1;
    m_RenderedBatches.push_back(&leaf);
}

// Changes only the drawing order: the vertices stay, and new indices put the far trees first as
// seen from the given cell. The cell is noted even when there is no mesh, so the work isn't tried
// again in each pass.
void TreeRenderer::SetBatchIndices(TreeBinaryTree& leaf, int sortIndex)
{
    leaf.sortIndex = sortIndex;
    if (leaf.mesh == nullptr)
        return;
    std::vector<int> order;
    OrderBillboardsBackToFront(m_Database->GetInstances(), leaf.instances, sortIndex, order);
    std::vector<uint32_t> indices;
    BuildTreeBillboardIndices(order, indices);
    if (leaf.mesh->GetSubMeshCount() == 0)
        leaf.mesh->SetSubMeshCount(1);
    leaf.mesh->SetIndicesComplex(indices.data(), static_cast<unsigned>(indices.size()), 0, kPrimitiveTriangles, kBillboardIndexOptions);
}

// Some of the fourth components carry extra values: the up axis holds the offset factor, and the
// camera position the angle factor. The first component of the distances is the squared tree
// distance. Without atlas support the block stays as it was, and Render queues no billboards then.
void TreeRenderer::UpdateShaderProps(const Camera& camera)
{
    const Vector3f position = camera.GetPosition();
    if (m_ImposterRenderTexture == nullptr || !m_ImposterRenderTexture->IsSupported())
        return;
    float angleFactor = 0.0f;
    float offsetFactor = 0.0f;
    m_ImposterRenderTexture->GetBillboardParams(angleFactor, offsetFactor);
    const Matrix4x4f& axes = m_ImposterRenderTexture->GetCameraOrientationMatrix();
    const auto column = [&axes](int c, float w) { return Vector4f(axes.Get(0, c), axes.Get(1, c), axes.Get(2, c), w); };
    m_PropertyBlock.Clear();
    m_PropertyBlock.AddPropertyVector(kTreeBillboardCameraRight, column(0, 0.0f));
    m_PropertyBlock.AddPropertyVector(kTreeBillboardCameraUp, column(1, offsetFactor));
    m_PropertyBlock.AddPropertyVector(kTreeBillboardCameraFront, column(2, 0.0f));
    m_PropertyBlock.AddPropertyVector(kTreeBillboardCameraPos, Vector4f(position.x, position.y, position.z, angleFactor));
    m_PropertyBlock.AddPropertyVector(kTreeBillboardDistances, Vector4f(m_SqrTreeDistance, 0.0f, 0.0f, 0.0f));
}

// Works out wind, fade and colour for each mesh tree and stores them in the renderers made by
// CreateTreeRenderer. Those renderers live on between passes, so only their properties, shadows
// and layer are brought up to date.
void TreeRenderer::UpdateMeshTrees(const Vector3f& forward, int layer)
{
    TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    float offsetFactor = 1.0f;
    if (m_ImposterRenderTexture != nullptr && m_ImposterRenderTexture->IsSupported())
    {
        float angleFactor = 0.0f;
        m_ImposterRenderTexture->GetBillboardParams(angleFactor, offsetFactor);
    }
    // Only the square is kept as a member, but the cross-fade needs the distance itself.
    const float billboardDistance = std::sqrt(m_SqrBillboardTreeDistance);
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();

    // The mesh trees lie all over the instance list, and each one is a chain of dependent loads:
    // instance and entry, scene node, renderer, the renderer's property block. Each link is asked
    // for a few trees before the next one needs it.
    const size_t fullTreeCount = m_FullTrees.size();
    // A tree needs both an instance and an entry, so the shorter list sets the limit for looking
    // ahead.
    const int knownCount = static_cast<int>(std::min(instances.size(), m_InstanceRenderers.size()));
    const auto firstNode = [this, knownCount](size_t place) -> const SceneNode* {
        const int instance = m_FullTrees[place];
        if (instance < 0 || instance >= knownCount)
            return nullptr;
        const InstanceRenderers& entry = m_InstanceRenderers[instance];
        return (entry.first >= 0 && entry.count > 0 && entry.first < static_cast<int>(m_TreeSceneNodes.size())) ? &m_TreeSceneNodes[entry.first] : nullptr;
    };
    // The distances fall in the order of the loads: entries at 16, nodes at 12, renderers at 8,
    // properties at 4. Each step reads what the one before asked for, so changing one number must
    // keep this order.
    constexpr size_t kEntryAhead = 16;
    constexpr size_t kNodeAhead = 12;
    constexpr size_t kRendererAhead = 8;
    constexpr size_t kPropertiesAhead = 4;

    for (size_t place = 0; place < fullTreeCount; ++place)
    {
        if (place + kEntryAhead < fullTreeCount)
        {
            const int ahead = m_FullTrees[place + kEntryAhead];
            if (ahead >= 0 && ahead < knownCount)
            {
                __builtin_prefetch(&instances[ahead]);
                __builtin_prefetch(&m_InstanceRenderers[ahead]);
            }
        }
        if (place + kNodeAhead < fullTreeCount)
            if (const SceneNode* node = firstNode(place + kNodeAhead))
                __builtin_prefetch(node);
        if (place + kRendererAhead < fullTreeCount)
            if (const SceneNode* node = firstNode(place + kRendererAhead))
                static_cast<const TreeMeshIntermediateRenderer*>(node->renderer)->PrefetchFields();
        if (place + kPropertiesAhead < fullTreeCount)
            if (const SceneNode* node = firstNode(place + kPropertiesAhead))
                static_cast<const TreeMeshIntermediateRenderer*>(node->renderer)->PrefetchOwnProperties();

        const int instance = m_FullTrees[place];
        if (instance < 0 || instance >= static_cast<int>(instances.size()) || instance >= static_cast<int>(m_InstanceRenderers.size()))
            continue;
        const TreeInstance& tree = instances[instance];
        Mesh* mesh = PrototypeMesh(prototypes, tree.index);
        const InstanceRenderers& entry = m_InstanceRenderers[instance];
        // Skips the trees that CreateTreeRenderer gave no renderers: those without a mesh, without
        // materials or without sub-meshes.
        if (mesh == nullptr || entry.first == -1 || entry.count <= 0)
            continue;
        const TreeDatabase::Prototype& prototype = prototypes[tree.index];

        const float fade = TreeCrossFade(tree.temporaryDistance, billboardDistance, m_CrossFadeLength);
        // Centred on the tree's position, with the extent scaled like the tree. It serves to ask
        // for the wind there, and its centre sets the tree's place in the sway noise.
        const AABB box(GetPosition(tree), Scale(prototype.bounds.m_Extent, Vector3f(tree.widthScale, tree.heightScale, tree.widthScale)));
        const Vector4f wind = WindManager::GetInstance().ComputeWindForce(box);
        // The bend shrinks with the fade, so a tree stands straight by the time a billboard takes
        // its place.
        const float bend = prototype.bendFactor * fade;
        // Runs from 1 for a whole mesh down to 0.04 at the end of the band, never quite flat: a
        // fade of 0.5 gives 0.52.
        const float squash = 0.04f * (1.0f - fade) + fade;
        // Trees inside the band neither cast nor receive shadows.
        const bool shadows = fade >= 1.0f;
        Matrix4x4f bendMatrix;
        bendMatrix.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), ComputeTreeBendRotation(bend, wind, box.m_Center, time), Vector3f(1.0f, 1.0f, 1.0f));
        const ColorRGBAf tint = TreeTintColor(tree.color, tree.lightmapColor);
        const float halfWidth = prototype.treeWidth * tree.widthScale * 0.5f;

        // Includes the count from when the renderers were made, so first + s can't run into the
        // next tree's nodes even if the prototype has more materials by now.
        const int count = std::min({ static_cast<int>(prototype.materials.size()), static_cast<int>(mesh->GetSubMeshCount()), entry.count });
        for (int s = 0; s < count; ++s)
        {
            const ColorRGBAf base = s < static_cast<int>(prototype.materialColors.size()) ? prototype.materialColors[s] : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            const float halfOverCutoff = s < static_cast<int>(prototype.halfOverCutoff.size()) ? prototype.halfOverCutoff[s] : 1.0f;
            m_PropertyBlock.Clear();
            m_PropertyBlock.AddPropertyMatrix(kTreeBendTreeProp, bendMatrix);
            m_PropertyBlock.AddPropertyColor(kTreeColorProp, ColorRGBAf(base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a));
            // Turns the stored value back into the cut-off: 2 gives 0.25, and the default of 1
            // gives 0.5.
            m_PropertyBlock.AddPropertyFloat(kTreeCutoffProp, 0.5f / halfOverCutoff);
            m_PropertyBlock.AddPropertyVector(kTreeScaleProp, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f));
            // The camera's forward direction is the normal of the plane the tree is squashed
            // towards. The fourth component is half the tree's width times the atlas's offset
            // factor, or times 1 when there is no atlas support.
            m_PropertyBlock.AddPropertyVector(kTreeSquashPlaneNormalProp, Vector4f(forward.x, forward.y, forward.z, offsetFactor * halfWidth));
            m_PropertyBlock.AddPropertyFloat(kTreeSquashAmountProp, squash);
            m_PropertyBlock.AddPropertyVector(kTreeWindProp, wind);

            SceneNode& node = m_TreeSceneNodes[entry.first + s];
            TreeMeshIntermediateRenderer* renderer = static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
            renderer->SetDrawLayer(layer);
            renderer->SetCastShadows(shadows);
            renderer->SetReceiveShadows(shadows);
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex == -1 ? -1 : 254);
            // Most trees keep their values from one pass to the next; the copy and its hash
            // would come out the same.
            if (!renderer->HoldsPropertyBlock(m_PropertyBlock))
                renderer->SetPropertyBlock(m_PropertyBlock);
            // The layer is kept both in the node and in the renderer, so both are set.
            node.layer = layer;
        }
    }
}

// Gives out the renderers of the trees that the last Render listed as meshes, with a box for each
// node at the same place in the other list. Nothing is cleared first: the results are added after
// whatever the caller's lists hold.
void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes) const
{
    for (int instance : m_FullTrees)
    {
        if (instance < 0 || instance >= static_cast<int>(m_InstanceRenderers.size()))
            continue;
        const InstanceRenderers& entry = m_InstanceRenderers[instance];
        if (entry.first == -1 || entry.count <= 0)
            continue;
        for (int i = 0; i < entry.count; ++i)
        {
            sceneNodes.push_back(m_TreeSceneNodes[entry.first + i]);
            boundingBoxes.push_back(m_TreeBoundingBoxes[entry.first + i]);
        }
    }
}
