// LODGroup's levels, stored form and registration with the LOD group manager, and the level
// bits it gives each of its renderers.
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Returns null for a group without a game object or transform; the callers then work as if the
// transform were the identity.
Transform* LODGroupTransform(const LODGroup& group)
{
    Korva::GameObject* gameObject = group.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// The message carries the transform's change mask as an integer, which TransformChanged uses to
// choose between a full and a position-only update.
void LODGroupTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<LODGroup>(receiver).TransformChanged((int)data.data);
}
}

// The manager index starts at -1, meaning not registered. Index 0 is the reserved entry taken by
// disabled groups, and other values are the group's own entry in the manager.
LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_LocalReferencePoint(Vector3f::zero)
    , m_Size(1.0f)
    , m_LODs(MemLabelId(kMemRendererId))
    , m_LODGroupManagerIndex(-1)
    , m_Enabled(true)
    , m_ScreenRelativeTransitionHeight(0.0f)
    , m_CachedRenderers(MemLabelId(kMemRendererId))
{
}

LODGroup::~LODGroup()
{
    // A group is deactivated before it is destroyed; one destroyed without that must still not
    // leave its renderers pointing at it.
    Cleanup();
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::SmartReset()
{
    Super::SmartReset();
    // The heights must fall from one level to the next; each new level starts with no renderers.
    const float heights[] = { 0.6f, 0.3f, 0.1f };
    m_LODs.clear();
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

// Keeps the first levels and drops the rest with a warning. It runs both when stored data is
// checked and when a script sets the array, so neither path leaves more than kMaximumLODLevels.
void LODGroup::CutToMaximumLevels()
{
    if (m_LODs.size() <= kMaximumLODLevels)
        return;
    WarningString(Format("LODGroup holds %d levels of detail; only the first %d are used.", (int)m_LODs.size(), (int)kMaximumLODLevels));
    m_LODs.resize_initialized(kMaximumLODLevels);
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    CutToMaximumLevels();
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have replaced the levels already. Cleanup works from the cached renderers, not
    // from the levels, so a renderer no longer listed is still released.
    Cleanup();
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create();
    RegisterAgainIfRegistered();
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

// Registers the group and then claims its renderers. Without a manager the index stays -1 and
// nothing is claimed.
void LODGroup::Create()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (manager == nullptr)
        return;
    // A disabled group takes the reserved entry, whose mask is always 0: its renderers stay
    // claimed and are culled.
    if (m_Enabled)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        m_LODGroupManagerIndex = 0;
    // Claiming copies the manager index into the scene nodes, so the index has to be settled
    // first.
    ClaimRenderers();
}

// A renderer belongs to one group at a time, and the first to claim it keeps it. One listed in
// levels 0 and 2 gets mask 1 from the first visit and 1 | 4 = 5 after the second.
void LODGroup::ClaimRenderers()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        // The remainder keeps the shift below 32, beyond which shifting a 32-bit value is
        // undefined.
        const uint32_t levelBit = 1u << (level % 32);
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            // An empty slot is skipped by its ID, without trying to resolve the reference.
            if (entry.renderer.GetInstanceID() == 0)
                continue;
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            // A renderer outside the scene is still claimed, but it has no node to write to.
            SceneNode* node = scene != nullptr && renderer->IsInScene() ? &scene->GetRendererNode(renderer->GetSceneHandle()) : nullptr;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (node != nullptr)
                {
                    node->lodGroupIndex = (uint32_t)m_LODGroupManagerIndex;
                    node->lodIndexMask = levelBit;
                }
                // Only renderers this group has claimed are cached, so releasing the cache cannot
                // take one away from another group.
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                WarningStringObject(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').", renderer->GetName(), GetName(), owner->GetName()), renderer);
            }
            else if (node != nullptr)
            {
                // Listed in an earlier level too: one bit per level.
                node->lodIndexMask |= levelBit;
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (scene != nullptr && renderer->IsInScene())
        {
            SceneNode& node = scene->GetRendererNode(renderer->GetSceneHandle());
            // Both fields are reset. The nodes of a disabled group also have index 0 and differ
            // only in keeping their level bits.
            node.lodGroupIndex = 0;
            node.lodIndexMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

// Does nothing on an unregistered group, so it may be called repeatedly, as happens when a group
// is deactivated and then destroyed.
void LODGroup::Cleanup()
{
    if (m_LODGroupManagerIndex == -1)
        return;
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    // Index 0 is the shared reserved entry and was never added for this group, so it is not
    // removed.
    if (m_LODGroupManagerIndex != 0 && manager != nullptr)
        manager->RemoveLODGroup(*this);
    m_LODGroupManagerIndex = -1;
}

// Lets the setters apply a change at once: the group is added again with fresh world values and
// claims its renderers anew. An unregistered group just stores the new value until it is next
// created.
void LODGroup::RegisterAgainIfRegistered()
{
    if (m_LODGroupManagerIndex == -1)
        return;
    Cleanup();
    Create();
}

void LODGroup::SetLODArray(const LODArray& lods)
{
    // The levels can be replaced before the old claims are released, because those are tracked in
    // the cached list.
    m_LODs = lods;
    CutToMaximumLevels();
    RegisterAgainIfRegistered();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    RegisterAgainIfRegistered();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    RegisterAgainIfRegistered();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // The index, not the flag, tells Cleanup which entry is held, so the flag may change first.
    // Create then reads the new flag to choose between a real entry and the reserved one.
    Cleanup();
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create();
}

float LODGroup::GetWorldSpaceScale() const
{
    const Transform* transform = LODGroupTransform(*this);
    if (transform == nullptr)
        return 1.0f;
    // The axis with the largest absolute scale counts, so a mirrored axis works too: (1, -3, 2)
    // gives 3.
    const Vector3f scale = Abs(transform->GetWorldScaleLossy());
    return std::max(scale.x, std::max(scale.y, scale.z));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Transform* transform = LODGroupTransform(*this);
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// Works the mask out from the levels, so it does not depend on the renderer being claimed or in
// the scene. A null or unlisted renderer gets mask 0.
void LODGroup::GetLODGroupIndexAndMask(const Renderer* renderer, uint32_t* outLODGroupIndex, uint32_t* outLODMask) const
{
    // ID 0 also marks empty slots, so the loop does not run for it; otherwise a null renderer
    // would match them.
    const int instanceID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    uint32_t mask = 0;
    for (size_t level = 0; level < m_LODs.size() && instanceID != 0; ++level)
    {
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            if (entry.renderer.GetInstanceID() == instanceID)
            {
                mask |= 1u << (level % 32);
                // One match settles this level's bit, but later levels are still searched.
                break;
            }
        }
    }
    *outLODGroupIndex = (uint32_t)m_LODGroupManagerIndex;
    *outLODMask = mask;
}

// Forgets the renderer without touching its group pointer or node. The last entry fills the gap,
// which is allowed because the order of the cache carries no meaning.
void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] == renderer)
        {
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
    }
}

// Every claimed node in the scene holds a copy of the index, so all of them are rewritten with it.
// The level bits do not depend on the index and stay.
void LODGroup::NotifyLODGroupManagerIndexChange(int index)
{
    m_LODGroupManagerIndex = index;
    Korva::Scene* scene = Korva::GetScenePtr();
    if (scene == nullptr)
        return;
    for (Renderer* renderer : m_CachedRenderers)
        if (renderer->IsInScene())
            scene->GetRendererNode(renderer->GetSceneHandle()).lodGroupIndex = (uint32_t)index;
}

void LODGroup::TransformChanged(int changeMask)
{
    if (m_LODGroupManagerIndex == -1)
        return;
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (manager == nullptr)
        return;
    // A scale change alters the world size, so size and position are both sent. Any other change
    // can only move the reference point; rotation does so too when that point is off the origin.
    if ((changeMask & kChangedScale) != 0)
        manager->UpdateLODGroupParameters(m_LODGroupManagerIndex, *this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        manager->UpdateLODGroupPosition(m_LODGroupManagerIndex, GetWorldReferencePoint());
}

void LODGroup::InitializeClass()
{
    // The handler is registered with an integer parameter, matching the cast of the message data
    // in LODGroupTransformChanged.
    Korva::GameObject::RegisterMessageHandler(kLODGroupClassID, kTransformChanged, &LODGroupTransformChanged, kMessageParamInt);
    InitializeLODGroupManager();
}

void LODGroup::CleanupClass()
{
    CleanupLODGroupManager();
}

IMPLEMENT_CLASS(LODGroup)
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

IMPLEMENT_REGISTER_CLASS(LODGroup, &LODGroup::InitializeClass, nullptr, &LODGroup::CleanupClass)

void CalculateLODGroupBoundingBox(LODGroup& group)
{
    const Transform* groupTransform = LODGroupTransform(group);
    const Matrix4x4f worldToGroup = groupTransform != nullptr ? groupTransform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    // The box stays invalid until the first point is added, which is how the code below tells that
    // no renderer contributed.
    MinMaxAABB box;
    for (const LODGroup::LOD& level : group.GetLODs())
    {
        for (const LODGroup::LODRenderer& entry : level.renderers)
        {
            if (entry.renderer.GetInstanceID() == 0)
                continue;
            Renderer* renderer = entry.renderer;
            Korva::GameObject* gameObject = renderer != nullptr ? renderer->GetGameObjectPtr() : nullptr;
            const Transform* rendererTransform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
            AABB local;
            // A renderer without a transform or local bounds is left out of the box.
            if (rendererTransform == nullptr || !CalculateLocalAABB(*gameObject, &local))
                continue;
            const Matrix4x4f rendererToWorld = rendererTransform->GetLocalToWorldMatrix();
            Matrix4x4f rendererToGroup;
            // Takes the renderer's space to world and then to the group's space, so that all boxes
            // are merged along the same axes.
            MultiplyMatrices4x4(&worldToGroup, &rendererToWorld, &rendererToGroup);
            AABB inGroup;
            TransformAABBSlow(local, rendererToGroup, inGroup);
            // The transformed box is aligned to the group's axes, so its two extreme corners are
            // enough to enclose it.
            box.Encapsulate(inGroup.GetMin());
            box.Encapsulate(inGroup.GetMax());
        }
    }

    Vector3f referencePoint = Vector3f::zero;
    float size = 1.0f;
    if (box.IsValid())
    {
        referencePoint = box.GetCenter();
        const Vector3f edges = box.m_Max - box.m_Min;
        // The longest edge is taken: edges of 2, 5 and 1 give 5.
        size = std::max(edges.x, std::max(edges.y, edges.z));
    }
    const float scale = group.GetWorldSpaceScale();
    if (scale > 0.0001f)
        size /= scale;
    group.SetLocalReferencePoint(referencePoint);
    group.SetSize(size);
}
