// Transform: the component (class ID 4) that places a game object in space and in the scene
// hierarchy. It stores its pose relative to its parent, the parent and the ordered children;
// world values are derived from the chain of ancestors, with one cached world matrix each.
#pragma once

#include <atomic>

#include <string>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class Matrix3x3f;

// What a kTransformChanged message says has changed, OR-ed. Bit 0x4 is never sent.
enum TransformChangeMask
{
    kChangedPosition = 0x1,
    kChangedRotation = 0x2,
    kChangedScale = 0x8,
    kChangedByAnimatedPhysics = 0x10,
    kChangedParent = 0x20
};

class Transform : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Transform, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum SetParentOption
    {
        kKeepWorldPose = 0x1,
        kAllowPrefabParenting = 0x4,
        kNoChangeMessages = 0x8
    };

    typedef dynamic_array<ImmediatePtr<Transform> > TransformComList;
    typedef TransformComList::iterator iterator;

    Transform(MemLabelId label, ObjectCreationMode mode);

    // The load-time check of stored fathers, before the objects wake: a father that does not
    // list a transform would be freed under it. Such a father is logged and dropped (the
    // transform becomes a root). The transforms among the objects of one loaded batch (nulls are
    // skipped) are checked together, by instance ID, against their fathers' stored lists; a
    // father not in memory is left alone.
    static void DropFathersThatDoNotListThem(Object* const* objects, size_t count);
    // The same for an object read alone, whose father is read too when it is not in memory.
    static void DropFatherIfItDoesNotListIt(Object& object);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;
    // Rounds the scale and position to whole numbers where they are within float noise of one.
    void MakeEditorValuesLookNice();

    // Hierarchy.
    bool SetParent(Transform* newParent, int options = kKeepWorldPose);
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return (int)m_Children.size(); }
    // The caller keeps index within [0, GetChildrenCount()).
    Transform* GetChild(int index) const { return m_Children[(size_t)index]; }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    iterator Find(const Transform* child);
    void ClearChild(Transform* child);
    void RemoveFromParent();
    // Removes this transform from its father's children and clears the father; no message.
    // Destruction uses it for transforms that stay alive while their parent goes.
    void DetachFromParentInternal();
    // Appends child to the children and makes this transform its father; no message. For the
    // clones of a cloning, which are linked before anything reads them.
    void AppendChildInternal(Transform& child);
    void ClearChildrenParentPointer();
    Transform& GetRoot();
    // Invalidates the world matrix cache of this transform and all its descendants.
    void SetCacheDirty();

    // Change notification.
    void SendTransformChanged(int mask);
    // Sends to this transform's game object, then to those of all descendants in pre-order.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    bool GetHasChanged() const
    {
        Settle();
        return m_HasChanged;
    }
    void SetHasChanged(bool hasChanged)
    {
        Settle();
        m_HasChanged = hasChanged;
    }

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    TransformType GetLocalTransformType() const { return (TransformType)m_LocalTransformType; }
    void RecalculateTransformType();
    Vector3f GetLocalEulerAngles() const;

    // World values, recomputed from the ancestors on every call.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    // Matrices. CalculateTransformMatrix goes through the per-transform cache.
    TransformType CalculateTransformMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& matrix) const;
    TransformType CalculateLocalTransformMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const;
    TransformType CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const;
    TransformType CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& scaleDelta) const;

    // Setters: each writes the local values and sends its change mask.
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Angles in degrees.
    void SetLocalEulerAngles(const Vector3f& eulerAngles);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset);
    void SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale);
    // No message and no cache invalidation: the caller does both.
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);

    // Rotation about an axis, angles in radians.
    void RotateAround(const Vector3f& worldAxis, float angle);
    void RotateAroundSafe(const Vector3f& worldAxis, float angle);
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    void RotateAroundLocalSafe(const Vector3f& localAxis, float angle);

private:
    // Type-tree meta flags of the stored form.
    static constexpr int32_t kPoseMetaFlags = 0x800 | kMetaCompactValue;
    static constexpr int32_t kChildrenMetaFlags = 0x10041;
    static constexpr int32_t kFatherMetaFlags = 0x10001;

    bool HasGameObject() const;
    bool IsGameObjectBeingDestroyed() const;
    bool IsGameObjectActivationInProgress() const;

    // A pose read from a file that is not finite would reach every world value below the
    // transform: it is replaced as it is read, before any component reads it, and named in one
    // line each as the transform wakes.
    enum { kStoredRotationNotFinite = 1, kStoredPositionNotFinite = 2, kStoredScaleNotFinite = 4 };
    void ReplaceNonFiniteStoredPose();
    void LogNonFiniteStoredPose();

    bool ListsChild(int instanceID) const;
    void DropFather(const Transform& father);
    void BreakParentCycle(uint32_t awakeBatch);
    void RepairChildren();
    void RepairAndSetCacheDirty(uint32_t awakeBatch);
    // The change message over the subtree; with an awake batch, subtrees already notified in it
    // are left out. Only the first transform re-evaluates the active state for kChangedParent.
    // A subtree known to hold no listener is not walked: it is stamped (MarkSubtreeChanged).
    void NotifySubtree(int mask, uint32_t awakeBatch);
    // One transform's part of it, counting the handler runs; false when a handler destroyed it.
    bool NotifyOne(int mask, bool first, size_t& handlerRuns);

    // Lazy change marks. A change that reaches a subtree without listeners stamps only the
    // subtree's top with a fresh epoch; each transform below takes the change (caches invalid,
    // m_HasChanged set) the first time it is read, when a stamp on its chain of fathers is newer
    // than the epoch its flags were last brought up to. Every read of the caches and of
    // m_HasChanged settles first; writes that only invalidate need not.
    void Settle() const
    {
        if (m_SettledAt != s_ChangeEpoch.load(std::memory_order_relaxed))
            SettleChain();
    }
    void SettleChain() const;
    // After the transform's flags were invalidated and m_HasChanged set here and now.
    void MarkSettled() const
    {
        m_SettledAt = s_ChangeEpoch.load(std::memory_order_relaxed);
        // The transform took a change now: no stamp can be newer for what lies below it.
        m_ChainChangedAt = m_SettledAt;
        // Read first: transforms settle on every thread that reads them, and a store each time
        // would bounce the line between them.
        if (!s_SettledSinceStamp.load(std::memory_order_relaxed))
            s_SettledSinceStamp.store(true, std::memory_order_relaxed);
    }
    void MarkSubtreeChanged();
    // Caches invalid and the change flag set here and now, as a walk does for each transform.
    void TakeChangeNow();
    // The newest stamp on the chain of fathers above this transform.
    uint64_t PendingChangeAbove() const;
    // A transform leaving its father keeps the changes still pending from above.
    void KeepPendingChangeAbove();

    // m_SubtreeQuiet: no transform of the subtree handles kTransformChanged, as the last walk
    // over it found. Anything that may add a listener clears it here and on every ancestor (so a
    // quiet transform only has quiet children) and counts a listener generation, which tells a
    // walk in progress that what it found no longer holds.
    bool Listens() const { return m_NotifyTransformChanged != 0; }
    void ClearQuietUpward();
    // The current epoch, which settling records and stamps take; a stamp first moves it on when
    // some transform settled at it, so that a stamp is newer than every settled flag below it.
    // Atomic because reads settle on worker threads too; only the main thread stamps.
    static std::atomic<uint64_t> s_ChangeEpoch;
    static std::atomic<bool> s_SettledSinceStamp;
    static uint64_t s_ListenerGeneration;
    void ApplyWorldPosition(const Vector3f& position);
    void ApplyWorldRotation(const Quaternionf& rotation);
    // World position, rotation and rotation-and-scale are kept between changes: every change
    // of a transform (the notification-free setters too) invalidates them down its subtree, and
    // a query computes them top-down from the nearest transform that still has them. Within
    // kExactWalkDepth of the root they are the walk up the parents itself; below, each is its
    // parent's composed with the local pose, so an unchanged hierarchy answers at once however
    // deep it is.
    struct WorldPose
    {
        Vector3f position;
        Quaternionf rotation;
        Matrix3x3f rotationAndScale;
        // Ancestors above the transform.
        uint32_t depth;
    };
    void InvalidateWorldCaches() const
    {
        m_WorldMatrixCacheValid = false;
        m_WorldPoseValid = false;
    }
    void InvalidateSubtreeWorldPoses() const;
    const WorldPose& CachedWorldPose() const;
    void WalkWorldPose(WorldPose& pose) const;
    Vector3f WalkInverseTransformPoint(const Vector3f& point) const;

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_WorldMatrixCache;
    mutable uint8_t m_WorldTransformType;
    mutable uint8_t m_WorldMatrixCacheValid;
    mutable uint8_t m_WorldPoseValid;
    mutable WorldPose m_WorldPose;
    mutable uint8_t m_HasChanged;
    uint8_t m_LocalTransformType;
    uint8_t m_NotifyTransformChanged;
    uint8_t m_SubtreeQuiet;
    // The kStored...NotFinite parts of the last pose read from a file, until the transform wakes.
    uint8_t m_NonFiniteStoredPose;
    // The epoch this transform's own flags are current for, and the stamp of the last change
    // that reached this subtree without walking it.
    mutable uint64_t m_SettledAt;
    uint64_t m_SubtreeChangedAt;
    // While m_SettledAt is the current epoch: the newest stamp on the chain from the root down to
    // this transform, so that a transform below settles by walking up only to here.
    mutable uint64_t m_ChainChangedAt;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
    // The awake batch (AwakeBatch.h) in which this transform's parents were checked for a loop,
    // its subtree repaired and invalidated, and its subtree notified; 0 for none.
    uint32_t m_CycleCheckBatch;
    uint32_t m_RepairBatch;
    uint32_t m_NotifyBatch;
};

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", (TransferMetaFlags)kPoseMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", (TransferMetaFlags)kPoseMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", (TransferMetaFlags)kPoseMetaFlags);
    if (transfer.IsReading())
    {
        if ((transfer.GetFlags() & kTransferFileReferences) != 0)
            ReplaceNonFiniteStoredPose();
        RecalculateTransformType();
        m_WorldPoseValid = false;
        // The children read may hold listeners; AwakeFromLoad tells the fathers.
        m_SubtreeQuiet = false;
    }
    // Clones get their hierarchy from the cloning code, not from the stored references.
    if ((transfer.GetFlags() & kTransferSkipComponentLinks) == 0)
    {
        transfer.Transfer(m_Children, "m_Children", (TransferMetaFlags)kChildrenMetaFlags);
        transfer.Transfer(m_Father, "m_Father", (TransferMetaFlags)kFatherMetaFlags);
    }
}

// The classification of a local scale as stored in m_LocalTransformType.
TransformType ClassifyLocalScale(const Vector3f& scale);

int GetTransformDepth(const Transform& transform);
bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor);

// Searches by the game objects' names, compared byte for byte.
Transform* FindTransformWithName(Transform* root, const char* name);
std::string CalculateTransformPath(const Transform& transform, const Transform* ancestor);
void AppendTransformPath(std::string& path, const char* name);
void AppendTransformPath(KorvaStr& path, const char* name);
Transform* FindRelativeTransformWithPath(Transform* transform, const char* path);
Transform* FindActiveTransformWithPath(const char* path);
