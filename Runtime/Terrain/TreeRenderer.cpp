// TreeRenderer: its construction, the billboard geometry and the per-tree mesh renderers kept in
// step with the database.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr size_t kRendererBlockSize = 8192;
constexpr int kBillboardMaterialHideFlags = 13;

// A tree's mesh renderer, stored in its tree renderer's linear allocator: deleting it runs the
// destructor only, and the allocator frees the memory of all of them at once.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    static void* operator new(size_t size) { return s_Allocator != nullptr ? s_Allocator->Allocate(size, alignof(TreeMeshIntermediateRenderer)) : nullptr; }
    static void operator delete(void*) {}

    static ForwardLinearAllocator* s_Allocator;
};
ForwardLinearAllocator* TreeMeshIntermediateRenderer::s_Allocator = nullptr;

// Points the tree mesh renderers' storage at one renderer's allocator while it lasts.
struct RendererAllocatorScope
{
    explicit RendererAllocatorScope(ForwardLinearAllocator& allocator) { TreeMeshIntermediateRenderer::s_Allocator = &allocator; }
    ~RendererAllocatorScope() { TreeMeshIntermediateRenderer::s_Allocator = nullptr; }
};

bool AnyPrototypeHasMaterials(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        if (!prototype.materials.empty())
            return true;
    return false;
}
}

ColorRGBA32 TreeBillboardColor(ColorRGBA32 color, ColorRGBA32 lightmapColor)
{
    const auto channel = [](uint8_t c, uint8_t lightmap) {
        const float value = std::max(0.0f, (c / 255.0f) * (lightmap / 255.0f));
        return static_cast<uint8_t>((value > 1.0f ? 255.0f : value * 255.0f) + 0.5f);
    };
    return ColorRGBA32(channel(color.r, lightmapColor.r), channel(color.g, lightmapColor.g), channel(color.b, lightmapColor.b), channel(color.a, lightmapColor.a));
}

void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale, ColorRGBA32 color, const Rectf& strip)
{
    const float most = std::max(size.width, size.height);
    const float halfSize = most * widthScale * 0.5f;
    const float halfWidth = size.width * widthScale * 0.5f;
    const float bottom = -(size.height - size.visibleHeight + (most - size.height) * 0.5f) * heightScale;
    const float top = ((most - size.height) * 0.5f + size.visibleHeight) * heightScale;
    const float u[2] = { strip.x, strip.x + strip.width };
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

AABB TreeBillboardBounds(const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale)
{
    const float halfWidth = size.width * widthScale * 0.5f;
    return AABB(Vector3f(position.x, position.y + (size.visibleHeight - 0.5f * size.height) * heightScale, position.z),
                Vector3f(halfWidth, 0.5f * size.height * heightScale, halfWidth));
}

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

AABB ScaledTreeMeshBounds(const AABB& meshBounds, float widthScale, float heightScale)
{
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    return AABB(Vector3f(c.x, c.y + e.y * (heightScale - 1.0f), c.z), Vector3f(e.x * widthScale, e.y * heightScale, e.z * widthScale));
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
    if (!AnyPrototypeHasMaterials(database))
        return;
    m_Database = &database;
    if (TerrainData* data = database.GetSourceData())
        m_TerrainSize = data->GetHeightmap().GetSize();

    m_ImposterRenderTexture = KORVA_NEW(ImposterRenderTexture, kMemTerrain)(database);

    Shader* shader = GetScriptMapper().FindShader(KorvaStr("Hidden/TerrainEngine/BillboardTree"));
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = GetScriptMapper().FindShader(KorvaStr("Diffuse"));
    }
    // Without either shader there is no billboard material, and no billboards are drawn.
    if (shader != nullptr)
    {
        static const Tintcraft::FastPropertyName kMainTex("_MainTex");
        m_BillboardMaterial = Korva::Material::CreateMaterial(*shader, kBillboardMaterialHideFlags);
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(kMainTex) && m_ImposterRenderTexture->GetTexture() != nullptr)
            m_BillboardMaterial->SetTexture(kMainTex, m_ImposterRenderTexture->GetTexture());
    }

    if (database.GetInstances().empty() || database.GetPrototypes().empty())
        return;
    m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(database, m_Position, m_TerrainSize, kDefaultMaxLeafSize);
    for (size_t i = 0; i < database.GetInstances().size(); ++i)
        CreateTreeRenderer(static_cast<int>(i));
}

TreeRenderer::~TreeRenderer()
{
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    DeleteTreeRenderers();
    if (m_ImposterRenderTexture != nullptr)
        KORVA_DELETE(m_ImposterRenderTexture, kMemTerrain);
    DeleteBinaryTree();
}

Vector3f TreeRenderer::GetPosition(const TreeInstance& tree) const
{
    return Vector3f(m_Position.x + tree.position.x * m_TerrainSize.x, m_Position.y + tree.position.y * m_TerrainSize.y, m_Position.z + tree.position.z * m_TerrainSize.z);
}

void TreeRenderer::DeleteBinaryTree()
{
    if (m_TreeBinaryTree != nullptr)
        KORVA_DELETE(m_TreeBinaryTree, kMemTerrain);
    m_TreeBinaryTree = nullptr;
    m_RenderedBatches.clear();
}

void TreeRenderer::CreateTreeRenderer(int instance)
{
    InstanceRenderers entry = { -1, 0 };
    const TreeInstance& tree = m_Database->GetInstances()[instance];
    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    Mesh* mesh = (tree.index >= 0 && tree.index < static_cast<int>(prototypes.size())) ? static_cast<Mesh*>(prototypes[tree.index].mesh) : nullptr;
    if (mesh == nullptr)
    {
        m_InstanceRenderers.push_back(entry);
        return;
    }
    const TreeDatabase::Prototype& prototype = prototypes[tree.index];
    Matrix4x4f matrix;
    matrix.SetTranslate(GetPosition(tree));
    entry.first = static_cast<int>(m_TreeSceneNodes.size());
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
        m_TreeSceneNodes.push_back(SceneNode(renderer, 0));
        AABB world;
        renderer->GetWorldAABB(world);
        m_TreeBoundingBoxes.push_back(world);
    }
}

void TreeRenderer::DeleteTreeRenderers()
{
    {
        RendererAllocatorScope scope(m_RendererAllocator);
        for (SceneNode& node : m_TreeSceneNodes)
            delete static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
    }
    m_RendererAllocator.Rewind();
}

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

void TreeRenderer::Render(Camera&, const dynamic_array<Light*>&, float, float, float, int, int)
{
}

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
