// TreeDatabase: the operations on a terrain's trees and the run-time prototype records made
// from each prefab (mesh, material copies for mesh and billboard drawing, colours, cut-offs
// and the size measured from the mesh).
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Hide and don't save: run-time copies that belong to the record.
const int kTreeMaterialHideFlags = 13;

// Destroys the objects first and then drops the pointers, so a second call finds an empty list and
// does nothing. Null entries are passed over, because Set fills the slots with null before
// SetMaterial makes the copies.
void DestroyMaterials(std::vector<Korva::Material*>& materials)
{
    for (Korva::Material* material : materials)
        if (material != nullptr)
            DestroySingleObject(material);
    materials.clear();
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
}

// Records can't be copied because they own materials, but a std::vector needs to be able to move
// them when it is resized. The move hands the material pointers over, so that one record at a time
// owns them.
TreeDatabase::Prototype::Prototype(Prototype&& other) noexcept
    : prefab(other.prefab)
    , mesh(other.mesh)
    , halfOverCutoff(std::move(other.halfOverCutoff))
    , materials(std::move(other.materials))
    , materialColors(std::move(other.materialColors))
    , imposterMaterials(std::move(other.imposterMaterials))
    , treeHeight(other.treeHeight)
    , treeVisibleHeight(other.treeVisibleHeight)
    , treeWidth(other.treeWidth)
    , treeAspectRatio(other.treeAspectRatio)
    , bounds(other.bounds)
    , bendFactor(other.bendFactor)
{
    // The destructor destroys whatever is still in these lists. They must be empty here, or the
    // materials now held by the new record would be destroyed along with the old one.
    other.materials.clear();
    other.imposterMaterials.clear();
}

TreeDatabase::Prototype::~Prototype()
{
    DestroyMaterials(imposterMaterials);
    DestroyMaterials(materials);
}

// Works in stages: resolve the prefab, find mesh and renderer, check the materials, copy them,
// then measure. Each failure returns early, which leaves the material lists empty and the sizes at
// their default of 1. Meant for a freshly made record, as RefreshPrototypes gives it, since the
// assign calls below overwrite the pointers without destroying what they named.
void TreeDatabase::Prototype::Set(PPtr<Korva::GameObject> source, float bend, const TerrainData& terrainData)
{
    prefab = source;
    Korva::GameObject* gameObject = source;
    if (gameObject == nullptr)
    {
        ErrorStringObject(Format("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the %s asset in a scene "
                                 "and make it reference only tree prefabs that exist.",
                                 terrainData.GetName()),
                          &terrainData);
        return;
    }

    MeshFilter* filter = static_cast<MeshFilter*>(gameObject->QueryComponentExactTypeImplementation(kMeshFilterClassID));
    Mesh* sharedMesh = filter != nullptr ? (Mesh*)filter->GetSharedMesh() : nullptr;
    Renderer* renderer = static_cast<Renderer*>(gameObject->QueryComponentImplementation(kRendererClassID));
    if (sharedMesh == nullptr || renderer == nullptr)
    {
        WarningStringObject(std::string("The tree ") + gameObject->GetName() + " couldn't be instanced because the prefab contains no valid mesh renderer",
                            gameObject);
        return;
    }
    // Stored before the materials are checked, so a record can have a mesh and no materials. Code
    // that draws must therefore look at the material count as well as the mesh.
    mesh = sharedMesh;

    const Renderer::Materials& rendererMaterials = renderer->GetMaterialArray();
    // Every material is checked before the first one is copied, so a missing one can't leave a
    // record with only part of its copies.
    for (const PPtr<Korva::Material>& material : rendererMaterials)
    {
        if ((Korva::Material*)material == nullptr)
        {
            WarningStringObject(std::string("The tree ") + gameObject->GetName() + " couldn't be instanced because one of the materials is missing",
                                gameObject);
            return;
        }
    }

    const size_t count = rendererMaterials.size();
    // The four lists get the same length, and entry j in each belongs to the renderer's material
    // j. The pointers start as null because SetMaterial destroys whatever a slot already holds.
    imposterMaterials.assign(count, nullptr);
    materials.assign(count, nullptr);
    materialColors.assign(count, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    halfOverCutoff.assign(count, 1.0f);
    for (size_t j = 0; j < count; ++j)
    {
        // A missing billboard shader is only a warning: the copies are made all the same, and the
        // loop goes on with the next material.
        if (!SetMaterial((int)j, *rendererMaterials[j]))
            WarningStringObject(std::string("The tree ") + gameObject->GetName() +
                                    " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.",
                                gameObject);
    }

    // A box from (1, 0, -1) to (3, 4, 1) has centre (2, 2, 0) and extent (1, 2, 1). That gives a
    // visible height of 4, a height of 4 and a width of 1.9 * 3 = 5.7. The two heights differ when
    // the mesh reaches below its origin: from -1 to 3 the height is still 4, but the visible
    // height is 3.
    const AABB& meshBounds = sharedMesh->GetBounds();
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    bounds = meshBounds;
    treeVisibleHeight = c.y + e.y;
    treeHeight = 2.0f * e.y;
    // The far side counts: a mesh off the origin is as wide as its farthest face.
    treeWidth = 1.9f * std::max({ std::fabs(c.x + e.x), std::fabs(c.x - e.x), std::fabs(c.z + e.z), std::fabs(c.z - e.z) });
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = bend;
}

// Fills slot index in all four lists. It can be called again for a slot already in use, as the old
// copies are destroyed before the new ones replace them. An index out of range changes nothing and
// counts as success.
bool TreeDatabase::Prototype::SetMaterial(int index, const Korva::Material& material)
{
    if (index < 0 || index >= (int)materials.size())
        return true;
    static const Tintcraft::FastPropertyName kColor("_Color");
    static const Tintcraft::FastPropertyName kCutoff("_Cutoff");
    Korva::Material& source = const_cast<Korva::Material&>(material);
    materialColors[index] = source.HasProperty(kColor) ? source.GetColor(kColor) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Stores the inverse of the cut-off, scaled by a half: 0.25 becomes 2. The tree renderer
    // divides 0.5 by this value to get the cut-off back, so the default of 1 stands for a cut-off
    // of 0.5.
    halfOverCutoff[index] = source.HasProperty(kCutoff) ? 0.5f / source.GetFloat(kCutoff) : 1.0f;

    if (materials[index] != nullptr)
        DestroySingleObject(materials[index]);
    materials[index] = Korva::Material::CreateMaterial(material, kTreeMaterialHideFlags);
    if (imposterMaterials[index] != nullptr)
        DestroySingleObject(imposterMaterials[index]);
    Korva::Material* imposter = Korva::Material::CreateMaterial(material, kTreeMaterialHideFlags);
    imposterMaterials[index] = imposter;

    // The shader is looked up on the copy. When the copy, its shader or the dependency is missing,
    // the imposter slot stays as it is and the caller is told by the false result.
    Shader* shader = imposter != nullptr ? imposter->GetShader() : nullptr;
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboard == nullptr)
        return false;
    imposter->SetShader(billboard);
    return true;
}

// The instances are pulled into range before the refresh, because the refresh notifies the users,
// who may then read instance indices against the new, perhaps shorter, list.
void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_TreePrototypes = prototypes;
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing runs the destructors, which destroy the old material copies. The resize then makes
    // default records, and these stay as they are when there is no owning terrain data. The
    // notification comes last, so users find the finished records.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    if (m_SourceData != nullptr)
        for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
            m_Prototypes[i].Set(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, *m_SourceData);
    NotifyUsers(TerrainData::kPrototypesChanged);
}

void TreeDatabase::ValidateTrees()
{
    // Without prototypes an index stays 0: it names nothing, and nothing is drawn for it.
    const int lastPrototype = std::max((int)m_TreePrototypes.size() - 1, 0);
    for (TreeInstance& tree : m_TreeInstances)
    {
        tree.position.x = Clamp01(tree.position.x);
        tree.position.y = Clamp01(tree.position.y);
        tree.position.z = Clamp01(tree.position.z);
        tree.index = std::clamp(tree.index, 0, lastPrototype);
    }
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    NotifyUsers(TerrainData::kTreeInstancesChanged);
}

// Gives the terrain's height at a normalised point as a fraction of its full height, the form a
// tree's y is stored in: 25 on a terrain 50 high gives 0.5. Without an owner, or with a height of
// 0 that can't be divided by, the answer is 0.
float TreeDatabase::HeightFractionAt(float x, float z) const
{
    if (m_SourceData == nullptr)
        return 0.0f;
    const Heightmap& heightmap = m_SourceData->GetHeightmap();
    const float terrainHeight = heightmap.GetSize().y;
    if (!(terrainHeight != 0.0f))
        return 0.0f;
    return heightmap.GetInterpolatedHeight(x, z) / terrainHeight;
}

void TreeDatabase::AddTree(const TreeInstance& tree)
{
    m_TreeInstances.push_back(tree);
    TreeInstance& added = m_TreeInstances.back();
    // Clamped before sampling, so a tree placed past the edge stands at the edge's height.
    added.position.x = Clamp01(added.position.x);
    added.position.z = Clamp01(added.position.z);
    added.position.y = HeightFractionAt(added.position.x, added.position.z);
    // Pulls the new tree's prototype index into range too, and sends one notification for each
    // tree added.
    UpdateTreeInstances();
}

// Compares squared distances in normalised terrain units, with position.y standing for z. A tree
// exactly on the radius is removed, so a radius of 0 takes trees at the very point. On a terrain
// that isn't square the area is an ellipse in world units.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const float radiusSquared = radius * radius;
    std::vector<TreeInstance> kept;
    kept.reserve(m_TreeInstances.size());
    for (const TreeInstance& tree : m_TreeInstances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool outside = dx * dx + dz * dz > radiusSquared;
        if (outside || (prototypeIndex != -1 && tree.index != prototypeIndex))
            kept.push_back(tree);
    }
    const int removed = (int)(m_TreeInstances.size() - kept.size());
    // When nothing was hit, the list stays untouched and the users aren't told, which spares them
    // a rebuild.
    if (removed == 0)
        return 0;
    m_TreeInstances.swap(kept);
    UpdateTreeInstances();
    return removed;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_TreeInstances)
        tree.position.y = HeightFractionAt(tree.position.x, tree.position.z);
    UpdateTreeInstances();
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}

void TreeDatabase::NotifyUsers(int flag)
{
    if (m_SourceData != nullptr)
        m_SourceData->UpdateUsers((TerrainData::ChangedFlags)flag);
}

void TreePrototypeToCpp(const MonoTreePrototype& source, TreePrototype& dest)
{
    dest.prefab = PPtr<Korva::GameObject>();
    if (source.prefab != nullptr)
    {
        // The cached native object is preferred, and the instance ID serves when there is none.
        // Both casts give null for an object that isn't a game object, which leaves the prototype
        // without a prefab.
        if (Object* cached = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(source.prefab)))
            dest.prefab = PPtr<Korva::GameObject>(dynamic_cast<Korva::GameObject*>(cached));
        else
            dest.prefab = PPtr<Korva::GameObject>(dynamic_instanceID_cast<Korva::GameObject*>(Scripting::GetInstanceIDFromScriptingWrapper(source.prefab)));
    }
    dest.bendFactor = source.bendFactor;
}

void TreePrototypeToMono(const TreePrototype& source, MonoTreePrototype& dest)
{
    dest.prefab = Scripting::ScriptingWrapperFor((Korva::GameObject*)source.prefab);
    dest.bendFactor = source.bendFactor;
}
