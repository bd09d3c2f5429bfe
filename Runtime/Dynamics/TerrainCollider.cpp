// TerrainCollider: the height-field shape from the terrain module's heightmap, the static capsule
// actors of the trees, and the heightmap's list of colliders.
#include "Runtime/Dynamics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The material of the height field's holes, and its triangles' normals kept as they are.
const NxMaterialIndex kHoleMaterial = 1;
const NxU32 kHeightFieldMeshFlags = 1;

void TerrainChangedHandler(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<TerrainCollider>(receiver).TerrainChanged((int)data.data);
}

// A size of 500 gives 0.002. A flat or empty axis gives 0 instead of a division by zero, so
// coordinates multiplied by it stay finite.
float Inverse(float size)
{
    return size != 0.0f ? 1.0f / size : 0.0f;
}
}

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_CreateTreeColliders(true)
    , m_LinkedHeightmap(nullptr)
{
}

TerrainCollider::~TerrainCollider()
{
    // The tree actors and the place in the heightmap's list are this class's own, so they are
    // given up here; otherwise the heightmap would keep a pointer to a destroyed collider.
    ReleaseTrees();
    LeaveHeightmap();
}

void TerrainCollider::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kTerrainColliderClassID, kTerrainChanged, &TerrainChangedHandler, kMessageParamInt);
}

void TerrainCollider::CleanupClass()
{
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    // Comparing instance IDs means that assigning the same data again keeps the present shape and
    // trees.
    if (terrainData.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = terrainData;
    Create(nullptr);
}

void TerrainCollider::TerrainChanged(int flags)
{
    if (flags == TerrainData::kTerrainDataDestroyed)
        Cleanup();
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Cleaning up comes before the early returns, so a collider whose data has become null ends
    // with no shape, no trees and no link to its old heightmap.
    Cleanup();
    TerrainData* terrainData = GetTerrainData();
    ITerrainManager* terrain = GetITerrainManager();
    if (terrainData == nullptr || terrain == nullptr)
        return;
    Heightmap& heightmap = terrainData->GetHeightmap();
    NxHeightField* field = terrain->Heightmap_GetNxHeightField(heightmap);
    if (field == nullptr)
        return;
    const Vector3f size = terrain->Heightmap_GetSize(heightmap);
    m_CachedInvSize = Vector3f(Inverse(size.x), Inverse(size.y), Inverse(size.z));

    const Vector3f& scale = heightmap.GetScale();
    NxHeightFieldShapeDesc desc;
    desc.heightField = field;
    // Samples are whole numbers up to kMaxHeight, so this factor turns a full sample into a height
    // of scale.y.
    desc.heightScale = scale.y / (float)Heightmap::kMaxHeight;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    // The samples carry the material's low seven bits; the shape gives the rest, which the kit
    // wants with those seven bits clear (an index shifted down by seven would be refused from
    // 128 on).
    desc.materialIndexHighBits = (NxMaterialIndex)(terrain->Heightmap_GetMaterialIndex(heightmap) & ~0x7F);
    desc.holeMaterial = kHoleMaterial;
    desc.meshFlags = kHeightFieldMeshFlags;
    FinalizeCreate(desc, true, ignoreRigidbody);
    if (m_Shape == nullptr)
        return;
    // The collider joins the list only once its shape exists; every earlier return leaves it
    // unlinked. Cleanup has already taken it out of any former list, so it is not entered twice.
    heightmap.AddCollider(*this);
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTrees();
}

// Makes one actor per usable tree from a single capsule and a single actor descriptor. The actor
// descriptor holds a pointer to the capsule, so the sizes written in each round of the loop reach
// createActor without adding the shape again. No body is set, which makes the actors static.
void TerrainCollider::CreateTrees()
{
    TerrainData* terrainData = GetTerrainData();
    Transform* transform = GetTransformPtr();
    NxScene* scene = GetDynamicsScene();
    ITerrainManager* terrain = GetITerrainManager();
    if (terrainData == nullptr || transform == nullptr || scene == nullptr || terrain == nullptr)
        return;
    const std::vector<TreePrototype>& prototypes = terrainData->GetTreePrototypes();
    const Vector3f origin = transform->GetPosition();
    const Vector3f size = terrain->Heightmap_GetSize(terrainData->GetHeightmap());

    NxCapsuleShapeDesc capsule;
    capsule.materialIndex = (NxMaterialIndex)GetMaterialIndex();
    // Every tree's shape points back to this terrain collider, not to the prefab's
    // CapsuleCollider, which serves only as a source of measurements.
    capsule.userData = this;
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&capsule);
    actorDesc.group = (NxActorGroup)PhysicsManager::GetContactReportGroup((int)GetGameObjectPtr()->GetSupportedMessages());

    for (const TreeInstance& tree : terrainData->GetTreeInstances())
    {
        // A bad prototype index costs only that tree; the loop goes on with the next.
        if (tree.index < 0 || tree.index >= (int)prototypes.size())
        {
            ErrorString("Prototype for tree missing.");
            continue;
        }
        // Tree positions are fractions of the terrain's size: 0.5 on an axis 500 long with its
        // origin at 100 comes to 350. The Transform's rotation and scale are left out, as they are
        // for the height field.
        const Vector3f world(tree.position.x * size.x + origin.x, tree.position.y * size.y + origin.y, tree.position.z * size.z + origin.z);
        Korva::GameObject* prefab = prototypes[tree.index].prefab;
        CapsuleCollider* shape = prefab != nullptr ? prefab->GetComponentT<CapsuleCollider>() : nullptr;
        if (shape == nullptr)
            continue;
        const float radius = std::fabs(tree.widthScale) * shape->GetRadius();
        capsule.radius = std::max(kMinimumSize, radius);
        // The kit's capsule height leaves out the two round ends, while the collider's includes
        // them: a height of 4 with a radius of 0.5 gives 3. When the ends take up the whole
        // height, as with height 1 and radius 1, the result would be -1, and the minimum leaves
        // nearly a sphere.
        capsule.height = std::max(kMinimumSize, std::max(kMinimumSize, std::fabs(shape->GetHeight() * tree.heightScale)) - 2.0f * radius);
        // The collision group comes from the prefab's layer, so trees of one terrain can collide
        // by different layers.
        capsule.group = (NxCollisionGroup)prefab->GetLayer();
        const Vector3f& center = shape->GetCenter();
        actorDesc.globalPose = NxMat34();
        // The capsule's centre is scaled like the tree, by width on x and z and by height on y.
        actorDesc.globalPose.t = world + Vector3f(tree.widthScale * center.x, tree.heightScale * center.y, tree.widthScale * center.z);
        NxActor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            // One failure gives up all the trees made so far, not just this one; the height-field
            // shape stays.
            ReleaseTrees();
            return;
        }
        // Each actor has exactly one shape, so keeping the shape is enough: ReleaseTrees finds the
        // actor through it.
        m_TreeShapes.push_back(actor->getShapes()[0]);
    }
}

void TerrainCollider::ReleaseTrees()
{
    // This goes through each shape to its actor and scene, so it may run only while that scene is
    // alive. Clearing the list afterwards makes a second call harmless.
    for (NxShape* shape : m_TreeShapes)
        shape->getActor().getScene().releaseActor(shape->getActor());
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTrees();
    LeaveHeightmap();
}

void TerrainCollider::ForgetShape()
{
    // The scene went with the height-field shape and the tree actors.
    Collider::ForgetShape();
    // The list is emptied without ReleaseTrees, which would follow pointers into the scene that is
    // gone.
    m_TreeShapes.clear();
    LeaveHeightmap();
}

void TerrainCollider::LeaveHeightmap()
{
    if (m_LinkedHeightmap == nullptr)
        return;
    Heightmap* heightmap = m_LinkedHeightmap;
    // The link is cleared before the heightmap is called, so a repeated or nested call finds null
    // and returns at once.
    m_LinkedHeightmap = nullptr;
    heightmap->RemoveCollider(*this);
}

void TerrainCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}

void TerrainCollider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // A fresh pose has no rotation and only its position is filled in, which keeps the height
    // field upright and unturned however the Transform is rotated.
    NxMat34 pose;
    pose.t = transform->GetPosition();
    m_Shape->setGlobalPose(pose);
}

IMPLEMENT_CLASS(TerrainCollider)
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

IMPLEMENT_REGISTER_CLASS(TerrainCollider, &TerrainCollider::InitializeClass, nullptr, &TerrainCollider::CleanupClass)
