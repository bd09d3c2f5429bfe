// The renderer component: joining and leaving the renderer registry through the deferred update
// list, the placement and bounds it hands culling, material slots and subset indices of static
// batches, the property block, visibility notifications, light probes and sorting.
#include "Runtime/Filters/Renderer.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef List<Renderer> RendererList;

// Every renderer whose registration or node waits for the next drain.
RendererList gRenderersToUpdate;
// Null until PostInitializeClass has run and again after CleanupClass, so GetTransform can return
// null for a batched renderer outside that span.
Transform* gIdentityTransform = nullptr;

// Hide flags of the identity transform's game object: hidden, not saved.
const int kIdentityTransformHideFlags = 13;

// The message carries the change flags as an int in data.data, which matches the kMessageParamInt
// given at registration in InitializeClass.
void RendererTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Renderer>(receiver).TransformChanged((int)data.data);
}

void RendererLayerChanged(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Renderer>(receiver).LayerChanged();
}
}

// A new renderer is enabled and visible but not registered: construction queues nothing, and
// AwakeFromLoad puts it on the update list. The list node gets the this pointer so that the drain
// can find the renderer from its node.
Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , BaseRenderer(type)
    , m_SceneHandle(kInvalidSceneHandle)
    , m_RenderersListNode(this)
    , m_Materials(kMemRenderer)
    , m_SubsetIndices(kMemRenderer)
    , m_LODGroup(nullptr)
    , m_Enabled(true)
    , m_Visible(true)
    , m_UseLightProbes(false)
    , m_LastProbeTetrahedron(-1)
    , m_SortingLayer(0)
    , m_SortingOrder(0)
{
}

Renderer::~Renderer()
{
    if (m_CustomProperties != nullptr)
        KORVA_DELETE(m_CustomProperties, kMemRenderer);
    // The group caches its renderers, so this one must be struck out before its memory goes.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    // A component is deactivated before it is destroyed; one destroyed without that must still
    // not leave the registry pointing at freed memory.
    Korva::Scene* scene = Korva::GetScenePtr();
    // The handle is given back directly instead of through LeaveScene, so no visibility event or
    // message is sent from a half-destroyed object.
    if (m_SceneHandle != kInvalidSceneHandle && scene != nullptr)
        scene->RemoveRenderer(m_SceneHandle);
    // A node left in the update list would have the next drain call UpdateRenderer on freed
    // memory.
    m_RenderersListNode.RemoveFromList();
}

// Registration.

bool Renderer::WantsToBeInScene() const
{
    // The two flags belong to the renderer, while a missing or inactive game object keeps it out
    // whatever they say. SetVisible compares the result with IsInScene at once, UpdateRenderer
    // does so at the drain.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_Visible && gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged flag back in makes SetVisible compare the wanted state, which now
    // includes the new m_Enabled, with the registered one.
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool wanted = WantsToBeInScene();
    // A renderer that is queued but not yet registered also returns here when it is switched off.
    // It stays queued, and UpdateRenderer then asks WantsToBeInScene again and does not register
    // it.
    if (wanted == IsInScene())
        return;
    if (wanted)
    {
        // Registration itself waits for the next drain.
        UpdateManagerState(true);
        return;
    }
    // Leaving is immediate, unlike joining, so a hidden renderer does not stay registered until
    // the next drain.
    LeaveScene();
    m_RenderersListNode.RemoveFromList();
    InvokeEvent(kBecameInvisibleEvent);
}

void Renderer::LeaveScene()
{
    // The flag is read before the removal and the notification comes last, when the handle is
    // already invalid: game code run by it finds the renderer out of the scene and cannot reach a
    // node that is gone.
    const bool wasVisible = m_IsVisibleInScene;
    Korva::Scene* scene = Korva::GetScenePtr();
    // Without a scene there is no node to give back, but the handle must still be dropped.
    if (scene != nullptr)
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::RemoveFromScene()
{
    if (IsInScene())
        LeaveScene();
}

// Puts the renderer on the update list or takes it off. The IsInList test keeps it there once,
// however often it is queued before a drain.
void Renderer::UpdateManagerState(bool queued)
{
    if (!queued)
        m_RenderersListNode.RemoveFromList();
    else if (!m_RenderersListNode.IsInList())
        gRenderersToUpdate.push_back(m_RenderersListNode);
}

void Renderer::UpdateAllRenderersInternal()
{
    // The queued renderers move to a list of their own: one queued again during the walk joins
    // the global list for the next drain, and one taken off the list (disabled, destroyed) by
    // another's update is simply not visited.
    RendererList walk;
    walk.append(gRenderersToUpdate);
    while (!walk.empty())
    {
        // Takes nodes from the back until none is left instead of keeping an iterator, because an
        // update can take other nodes off this list. The node leaves the list before its own
        // update, which lets the renderer queue itself again.
        ListNode<Renderer>* node = walk.end()->GetPrev();
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
    }
}

void Renderer::UpdateRenderer()
{
    if (WantsToBeInScene())
    {
        Korva::Scene* scene = Korva::GetScenePtr();
        // The registry refuses additions (-1) while culling runs game code; the renderer then
        // waits until something queues it again.
        if (!IsInScene() && scene != nullptr)
            m_SceneHandle = scene->AddRenderer(this);
        // Runs for a renderer that was registered before too, so queuing one again refreshes its
        // bounds, layer and LOD data. After a refused addition it returns at its IsInScene test.
        UpdateSceneHandle();
        return;
    }
    if (IsInScene())
        LeaveScene();
}

void Renderer::UpdateSceneHandle()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    if (!IsInScene() || scene == nullptr)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    scene->SetRendererAABB(m_SceneHandle, bounds);
    SceneNode& node = scene->GetRendererNode(m_SceneHandle);
    // The box just written is current, so an earlier request for a refresh is settled.
    node.dirtyBounds = false;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    node.needsCullCallback = gameObject != nullptr && (gameObject->GetSupportedMessages() & Korva::kSupportsOnWillRenderObject) != 0;
    node.layer = GetLayer();
    UpdateLODGroup();
}

void Renderer::UpdateLODGroup()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    if (!IsInScene() || scene == nullptr)
        return;
    SceneNode& node = scene->GetRendererNode(m_SceneHandle);
    // Both values stay 0 without a group, which overwrites what an earlier group left in the node.
    uint32_t groupIndex = 0;
    uint32_t lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(this, &groupIndex, &lodMask);
    node.lodGroupIndex = groupIndex;
    node.lodIndexMask = lodMask;
}

void Renderer::SupportedMessagesDidChange(int supportedMessages)
{
    Super::SupportedMessagesDidChange(supportedMessages);
    Korva::Scene* scene = Korva::GetScenePtr();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (!IsInScene() || scene == nullptr || gameObject == nullptr)
        return;
    // Keeps the flag in step when the handlers on the game object change while the renderer is
    // registered; otherwise the node would hold the answer of its last drain.
    scene->GetRendererNode(m_SceneHandle).needsCullCallback = (gameObject->GetSupportedMessages() & Korva::kSupportsOnWillRenderObject) != 0;
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A lightmapped renderer samples its lightmap through the scale and offset; the others never
    // read them.
    const Vector4f& lightmapST = m_LightmapTilingOffset;
    // Only values read from a file are checked here. The replacement, scale 1 and offset 0, leaves
    // lightmap coordinates as they are.
    if ((mode & kAwakeLoadedFromDisk) != 0 && IsLightmappedForRendering()
        && !IsFinite(lightmapST))
    {
        LogStoredFieldError(*this, "m_LightmapTilingOffset", Format("(%g, %g, %g, %g) is not finite", lightmapST.x, lightmapST.y, lightmapST.z, lightmapST.w), "it is (1, 1, 0, 0)");
        m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
    Super::AwakeFromLoad(mode);
    // Transfer writes m_Enabled straight into the field, without SetEnabled. SetVisible compares
    // the wanted state with the registered one and so catches up with such a change.
    if ((mode & kAwakeLoadedFromDisk) == 0)
        SetVisible(m_Visible);
    // A renderer read from a file on an active game object registers at the next drain.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // The renderer is queued even when it is disabled or already registered: UpdateRenderer leaves
    // the first out and refreshes the node of the second. On an inactive game object a pending
    // update is cancelled instead.
    UpdateManagerState(gameObject != nullptr && gameObject->IsActive());
    // Transfer also fills the sorting fields without their setters, so the pair used for rendering
    // has to be copied here.
    SetupSortingOverride();
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The renderer leaves whatever m_Enabled and m_Visible say, and both keep their values for a
    // later activation. Taking the node off the list as well cancels a registration still pending.
    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
}

// Bounds and transform.

void Renderer::QueueBoundsRefresh()
{
    // A renderer outside the scene needs no request, because UpdateSceneHandle computes its bounds
    // when it registers.
    Korva::Scene* scene = Korva::GetScenePtr();
    if (IsInScene() && scene != nullptr)
        scene->SetDirtyBounds(m_SceneHandle);
}

void Renderer::BoundsChanged()
{
    SetBoundsDirty();
    QueueBoundsRefresh();
}

// The world box depends on the matrix, so a transform change marks both as dirty. The change flags
// are ignored: a move, a turn and a new scale have the same effect.
void Renderer::TransformChanged(int)
{
    SetTransformDirty();
    BoundsChanged();
}

// Tells the scene that the placement it holds for this handle is out of date;
// TransformInfoRefreshed hands over the new one.
void Renderer::TransformInfoDirtied()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    if (IsInScene() && scene != nullptr)
        scene->SetPlacementStale(m_SceneHandle);
}

void Renderer::TransformInfoRefreshed()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    if (IsInScene() && scene != nullptr)
        scene->SetPlacement(m_SceneHandle, m_TransformInfo);
}

void Renderer::LayerChanged()
{
    Korva::Scene* scene = Korva::GetScenePtr();
    // The layer goes into the node at once, without queuing the renderer. An unregistered one gets
    // its layer from UpdateSceneHandle.
    if (IsInScene() && scene != nullptr)
        scene->GetRendererNode(m_SceneHandle).layer = GetLayer();
}

int Renderer::GetLayer() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}

// Subset indices mark a member of a static batch, whose geometry is placed relative to the batch
// root, so the renderer's own Transform is passed over. Without a root, or with one that does not
// resolve, the identity transform stands in. The result can still be null, and the callers here
// test for that.
Transform* Renderer::GetTransform() const
{
    if (m_SubsetIndices.empty())
    {
        Korva::GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    }
    // Instance ID 0 means that no root was set, which is settled without resolving the reference.
    if (m_StaticBatchRoot.GetInstanceID() == 0)
        return gIdentityTransform;
    Transform* root = m_StaticBatchRoot;
    return root != nullptr ? root : gIdentityTransform;
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

// The full matrix gives the world box first; then the matrix is replaced by one without
// non-uniform scale, for a mesh that is drawn with that scale baked in. In the opposite order the
// world box would lose the scale.
void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    // A non-uniformly scaled renderer keeps neither the full matrix nor its unscaled local
    // bounds (both are replaced below), so it recomputes both every time; otherwise a bounds
    // change alone would build the world box without the scale.
    const bool nonUniform = (info.transformType & kScaleNonUniform) != 0;
    if ((IsTransformDirty() || nonUniform) && transform != nullptr)
    {
        // Reset here because the early return for an identity transform does not set it: after a
        // scale of 2 had left 0.5, going back to identity must give 1 again.
        info.invScale = 1.0f;
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    }
    if (IsBoundsDirty() || nonUniform)
        UpdateLocalAABB();
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
    // Identity has no scale to split off, and without a transform there is nothing to ask for one,
    // so the matrix and local bounds stay as they are.
    if (info.transformType == kScaleIdentity || transform == nullptr)
        return;
    Matrix4x4f scaleMatrix;
    float uniformScale = 1.0f;
    const TransformType kept = transform->CalculateTransformMatrixDisableNonUniformScale(info.worldMatrix, scaleMatrix, uniformScale);
    // A uniform scale of 4 gives 0.25; a scale of 0 gives 1 instead of a division by zero.
    info.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
    // The local bounds are computed afresh before the scale is applied, so that it goes in once.
    // An x extent of 1 with an x scale of 3 becomes 3; scaling the stored box again on the next
    // update would give 9.
    if ((kept & kScaleNonUniform) != 0)
    {
        // The local bounds take the scale that the drawn (scaled) mesh has baked in.
        UpdateLocalAABB();
        TransformAABB(info.localAABB, scaleMatrix, info.localAABB);
    }
}

// Visibility notifications.

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    // Event listeners run before the message handlers here; RendererBecameInvisible calls them in
    // the opposite order.
    InvokeEvent(kBecameVisibleEvent);
    MessageData data;
    SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessageData data;
    SendMessageAny(kBecameInvisible, data);
    InvokeEvent(kBecameInvisibleEvent);
}

// Materials and subsets.

PPtr<Korva::Material> Renderer::GetMaterial(int slot) const
{
    // A slot out of range gives a null reference without an error, unlike in SetMaterial, so
    // callers may probe slots.
    if (slot < 0 || slot >= GetMaterialCount())
        return PPtr<Korva::Material>();
    return m_Materials[(size_t)slot];
}

int Renderer::GetSubsetIndex(int slot) const
{
    // Without indices, or past their end, a slot stands for the subset of the same number. With
    // indices {4, 7}, slot 1 gives 7 and slot 2 gives 2; a negative slot comes back unchanged.
    if (m_SubsetIndices.empty() || slot < 0 || (size_t)slot >= m_SubsetIndices.size())
        return slot;
    return (int)m_SubsetIndices[(size_t)slot];
}

void Renderer::SetSubsetIndex(int slot, int subset)
{
    if (slot < 0 || slot >= GetMaterialCount())
    {
        ErrorStringObject(Format("Subset index slot %d is out of range: the renderer has %d materials", slot, GetMaterialCount()), this);
        return;
    }
    // The first write starts from the identity mapping so that the other slots keep their subsets:
    // with three materials, subset 5 for slot 1 gives {0, 5, 2}. From then on the array is not
    // empty, and GetTransform treats the renderer as part of a static batch.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = (uint32_t)i;
    }
    m_SubsetIndices[(size_t)slot] = (uint32_t)subset;
    BoundsChanged();
}

void Renderer::SetMaterial(PPtr<Korva::Material> material, int slot)
{
    if (slot < 0 || slot >= GetMaterialCount())
    {
        ErrorStringObject(Format("Material slot %d is out of range: the renderer has %d materials", slot, GetMaterialCount()), this);
        return;
    }
    m_Materials[(size_t)slot] = material;
}

void Renderer::SetMaterialCount(int count)
{
    // Refused before the cast to size_t, which would turn -1 into a huge length.
    if (count < 0)
    {
        ErrorStringObject(Format("Material count %d is negative", count), this);
        return;
    }
    if ((size_t)count == m_Materials.size())
        return;
    // Added slots hold null and surplus ones are dropped from the end. HealSubsetIndices then
    // brings an existing index array to the same length.
    m_Materials.resize_initialized((size_t)count, PPtr<Korva::Material>());
    HealSubsetIndices();
    BoundsChanged();
}

void Renderer::SetMaterialArray(const Materials& materials, const SubsetIndices& subsetIndices)
{
    // Both arrays are replaced together and taken as given: lengths are not healed and bounds are
    // not marked here, which leaves both to the caller.
    m_Materials = materials;
    m_SubsetIndices = subsetIndices;
}

void Renderer::ClearSubsetIndices()
{
    // With the array empty, GetTransform returns the renderer's own Transform again and
    // GetSubsetIndex maps each slot to itself.
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::HealSubsetIndices()
{
    const size_t oldLength = m_SubsetIndices.size();
    // An empty array stays empty, since that means the renderer is not batched. Otherwise the end
    // is cut or filled with the slot numbers: {5, 6} becomes {5, 6, 2, 3} for four materials and
    // {5} for one.
    if (oldLength == 0 || oldLength == m_Materials.size())
        return;
    m_SubsetIndices.resize_uninitialized(m_Materials.size());
    for (size_t i = oldLength; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = (uint32_t)i;
    BoundsChanged();
}

void Renderer::SmartReset()
{
    Super::SmartReset();
    // Leaves one material slot, which is null if there was none before and the first of the old
    // ones otherwise.
    SetMaterialCount(1);
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The materials and indices are stored as separate arrays, so a file can hold them with
    // different lengths.
    HealSubsetIndices();
}

Korva::Material* Renderer::GetAndAssignInstantiatedMaterial(int slot, bool allowInEditMode)
{
    // Only a negative slot is refused. One past the end counts as an empty slot, and the array
    // grows for it further down.
    if (slot < 0)
    {
        ErrorStringObject(Format("Material slot %d is out of range", slot), this);
        return nullptr;
    }
    Korva::Material* shared = slot < GetMaterialCount() ? (Korva::Material*)m_Materials[(size_t)slot] : nullptr;
    Korva::Material* copy = Korva::Material::GetInstantiatedMaterial(shared, this, allowInEditMode);
    // The same pointer back means there is nothing new to store. For a slot past the end that is
    // the null case, and the array then does not grow.
    if (copy == shared)
        return copy;
    if (slot >= GetMaterialCount())
    {
        // With one material, slot 3 makes the array four long; slots 1 and 2 stay null.
        m_Materials.resize_initialized((size_t)slot + 1, PPtr<Korva::Material>());
        HealSubsetIndices();
        BoundsChanged();
    }
    m_Materials[(size_t)slot] = copy;
    return copy;
}

// Property block.

MaterialPropertyBlock& Renderer::GetPropertyBlockRememberToUpdateHash()
{
    // The block is created on first use. Callers write through the returned reference, which the
    // renderer does not notice, so the hash stays old until ComputeCustomPropertiesHash runs.
    if (m_CustomProperties == nullptr)
        m_CustomProperties = KORVA_NEW(MaterialPropertyBlock, kMemRenderer)();
    return *m_CustomProperties;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    if (m_CustomProperties != nullptr)
        KORVA_DELETE(m_CustomProperties, kMemRenderer);
    // The renderer owns a block of its own, constructed from the argument. A reference handed out
    // earlier ends with the deleted block.
    m_CustomProperties = KORVA_NEW(MaterialPropertyBlock, kMemRenderer)(block);
    ComputeCustomPropertiesHash();
}

void Renderer::ClearPropertyBlock()
{
    if (m_CustomProperties != nullptr)
        KORVA_DELETE(m_CustomProperties, kMemRenderer);
    ComputeCustomPropertiesHash();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& outBlock) const
{
    // Without a block the output is cleared, so values from its earlier use are not taken for this
    // renderer's.
    if (m_CustomProperties != nullptr)
        outBlock = *m_CustomProperties;
    else
        outBlock.Clear();
}

// Lightmaps and light probes.

void Renderer::SetLightmapST(const Vector4f& scaleOffset)
{
    if (!(scaleOffset == m_LightmapTilingOffset))
        m_LightmapTilingOffset = scaleOffset;
}

Vector3f Renderer::GetLightProbeInterpolationPosition()
{
    // An anchor that is set and resolves wins over the bounds, which are then not even computed.
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    AABB bounds;
    GetWorldAABB(bounds);
    // The extent is tested along with the center: a box with center (1, 2, 3) and an infinite
    // extent gives the zero vector, not (1, 2, 3).
    const float values[6] = { bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z, bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z };
    for (float value : values)
        if (!std::isfinite(value))
            return Vector3f::zero;
    return bounds.m_Center;
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const AABB& worldBounds)
{
    // For callers that already hold the world bounds. The center is returned without the
    // finiteness test of the other overload.
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return worldBounds.m_Center;
}

// Sorting.

uint32_t Renderer::GetSortingLayerUserID() const
{
    // Value 0 is answered with ID 0 directly, without a lookup of the layer.
    return m_SortingLayer == 0 ? 0u : GetSortingLayerUserIDFromValue(m_SortingLayer);
}

KorvaStr Renderer::GetSortingLayerName() const
{
    return m_SortingLayer == 0 ? KorvaStr() : GetSortingLayerNameFromValue(m_SortingLayer);
}

void Renderer::SetSortingLayerUserID(uint32_t id)
{
    // The field and the stored data hold the layer's value, not its ID, so the ID is converted
    // before the comparison.
    const int value = GetSortingLayerValueFromUserID(id);
    if (value == m_SortingLayer)
        return;
    m_SortingLayer = (int16_t)value;
    SetupSortingOverride();
}

void Renderer::SetSortingLayerName(const KorvaStr& name)
{
    // There and back through the layer's ID: a name that names no layer gives a valid value.
    const int value = GetSortingLayerValueFromUserID(GetSortingLayerUserIDFromValue(GetSortingLayerValueFromName(name)));
    if (value == m_SortingLayer)
        return;
    m_SortingLayer = (int16_t)value;
    SetupSortingOverride();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    SetupSortingOverride();
}

void Renderer::SetupSortingOverride()
{
    // The stored pair is kept apart from the pair used for rendering. A change to the first takes
    // effect through this copy, so code that writes the fields directly must call it, as
    // AwakeFromLoad does.
    m_RenderSortingLayer = m_SortingLayer;
    m_RenderSortingOrder = m_SortingOrder;
}

// Class set-up.

void Renderer::InitializeClass()
{
    // The parameter kinds must fit the handlers: RendererTransformChanged reads an int from the
    // message, RendererLayerChanged reads nothing.
    Korva::GameObject::RegisterMessageHandler(kRendererClassID, kTransformChanged, &RendererTransformChanged, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kRendererClassID, kLayerChanged, &RendererLayerChanged, kMessageParamNone);
    InitializeRendererAnimationBindingInterface();
}

void Renderer::PostInitializeClass()
{
    Korva::GameObject* gameObject = CreateObjectFromCode<Korva::GameObject>();
    Transform* transform = CreateObjectFromCode<Transform>();
    // If either object could not be created, gIdentityTransform stays null and the matrix getters
    // fall back to the identity matrix.
    if (gameObject == nullptr || transform == nullptr)
        return;
    gameObject->AddComponentInternal(transform);
    gameObject->SetHideFlags(kIdentityTransformHideFlags);
    gIdentityTransform = transform;
}

void Renderer::CleanupClass()
{
    // Only the pointer is dropped; the game object and its transform are not destroyed here.
    gIdentityTransform = nullptr;
    CleanupRendererAnimationBindingInterface();
}

Transform* GetIdentityTransform()
{
    return gIdentityTransform;
}

// The order, names and alignment of the fields make up the stored form, so a change here changes
// the data that is read and written. m_Visible, the LOD group and the property block are not
// stored. The fields are filled without their setters, and AwakeFromLoad does the follow-up work.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHiddenField);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", (TransferMetaFlags)0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", (TransferMetaFlags)0x800001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaHiddenField);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHiddenField);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kMetaHiddenField);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaHiddenField);
}

// The body of the template is in this source file, so other source files can link only to the
// versions instantiated here. A further transfer type needs its own line.
template void Renderer::Transfer(StreamedBinaryWrite<false>&);
template void Renderer::Transfer(StreamedBinaryWrite<true>&);
template void Renderer::Transfer(StreamedBinaryRead<false>&);
template void Renderer::Transfer(StreamedBinaryRead<true>&);
template void Renderer::Transfer(RemapPPtrTransfer&);
template void Renderer::Transfer(ProxyTransfer&);
template void Renderer::Transfer(SafeBinaryRead&);

// Registered as abstract: a concrete subclass passes its type to the constructor. The three
// functions in the registration create and release what the class shares between renderers.
IMPLEMENT_ABSTRACT_CLASS(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

IMPLEMENT_REGISTER_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass)
