// Transform: registration, life cycle and the repair of loaded hierarchies, re-parenting, the
// world-value queries and the matrix cache, the setters with their change messages, and the
// searches by name and path.
#include "Runtime/Graphics/Transform.h"

#include "Runtime/BaseClasses/AwakeBatch.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDestroyCount.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
const int kResetMask = kChangedPosition | kChangedRotation | kChangedScale | kChangedParent;
const int kTRSMask = kChangedPosition | kChangedRotation | kChangedScale;
const int kMaxPathSearchDepth = 2000;
// Transforms filled in one pass of the cached matrix computation: the transform and 30
// ancestors; the ancestor above them is computed by the loop without limit first.
const int kMaxCachedChainPass = 31;
// Transforms with fewer ancestors take their world pose from the walk up the parents, as the
// values the hierarchy's users have always seen; deeper ones compose their parent's kept pose.
const uint32_t kExactWalkDepth = 8;

// One unit in the last place below and above the floats nearest to 180/π and π/180: the
// conversions of stored Euler angles depend on exactly these values.
const float kRadiansToDegrees = std::bit_cast<float>(0x42652EE0u);
const float kDegreesToRadians = std::bit_cast<float>(0x3C8EFA36u);

int s_PathSearchDepth = 0;

Quaternionf NormalizeRotationSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity;
    return q / length;
}

// Reciprocal scale with 0 in place of infinity for a collapsed axis.
Vector3f InverseScaleSafe(const Vector3f& scale)
{
    Vector3f inverse;
    for (int axis = 0; axis < 3; ++axis)
        inverse[axis] = std::fabs(scale[axis]) > Vector3f::epsilon ? 1.0f / scale[axis] : 0.0f;
    return inverse;
}

// One ancestor step of the chain classification: scale kinds accumulate, mirroring toggles.
int AccumulateChainType(int below, int above)
{
    return ((below | above) & (kScaleUniform | kScaleNonUniform)) | ((below ^ above) & kScaleOddNegative);
}

TransformType FinishChainType(int type)
{
    if ((type & kScaleNonUniform) != 0)
        type &= ~kScaleUniform;
    return (TransformType)type;
}

bool IsFiniteBits(float value)
{
    return (std::bit_cast<uint32_t>(value) & 0x7F800000u) != 0x7F800000u;
}

bool AllFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsFiniteBits(values[i]))
            return false;
    }
    return true;
}

void ZeroNonFinite(float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsFiniteBits(values[i]))
            values[i] = 0.0f;
    }
}

float MakeNice(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude < 0x1p-23f)
        return 0.0f;
    if (magnitude >= 0x1p24f)
        return value;
    const float whole = std::trunc(magnitude);
    const float fraction = magnitude - whole;
    float nice = magnitude;
    if (fraction <= 0.00001f)
        nice = whole;
    else if (fraction > 0.99999f)
        nice = whole + 1.0f;
    return value < 0.0f ? -nice : nice;
}

void ZeroTranslation(Matrix4x4f& matrix)
{
    matrix[12] = 0.0f;
    matrix[13] = 0.0f;
    matrix[14] = 0.0f;
}

// The scale (and shear) a world matrix keeps once its world position and rotation are taken off.
void ScaleLeftByWorldPose(const Vector3f& position, const Quaternionf& rotation, const Matrix4x4f& world, Matrix4x4f& scale)
{
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    MultiplyMatrices3x4(inverse, world, scale);
    ZeroTranslation(scale);
}

struct PathSearchDepthGuard
{
    PathSearchDepthGuard() { ++s_PathSearchDepth; }
    ~PathSearchDepthGuard() { --s_PathSearchDepth; }
};

// A transform whose children a walk is going through: children[firstChild, endChild) of the
// walk's list hold its children as they were when the walk entered it, nextChild the next one to
// visit. The instance ID tells, once handlers have run, whether the transform still lives
// (transforms made without an ID are trusted); enteredAt and checkedAt are the walk's count of
// handler runs when it was entered and when it was last checked to live; quiet, that neither
// the transform nor any of its children walked so far listens.
struct TransformWalkFrame
{
    Transform* transform;
    int instanceID;
    size_t firstChild;
    size_t nextChild;
    size_t endChild;
    size_t enteredAt;
    size_t checkedAt;
    bool quiet;
};

bool TransformStillLives(const Transform* transform, int instanceID)
{
    return instanceID == 0 || Object::IDToPointerNoThreadCheck(instanceID) == transform;
}

struct WalkedChild
{
    Transform* transform;
    int instanceID;
};

// The children of the transforms on a walk's stack, the deepest last. Handlers may destroy,
// add or reorder siblings of any transform on the stack; the walk goes on over the children a
// transform had when it was entered, so that a sibling moving into a freed slot is not missed.
// Their instance IDs, which tell later whether they still live, are read only before a handler
// runs: a walk through transforms without listeners does not touch them twice. The first
// entries live inside the walk; more go to temporary memory.
class WalkedChildren
{
public:
    WalkedChildren() : m_Spilled(MemLabelId(kMemTempAllocId)) {}
    WalkedChildren(const WalkedChildren&) = delete;
    WalkedChildren& operator=(const WalkedChildren&) = delete;

    size_t size() const { return m_Count; }
    const WalkedChild& operator[](size_t i) const { return i < kInlineCount ? m_Inline[i] : m_Spilled[i - kInlineCount]; }

    // Before a handler runs: every child listed since the last handler still lives.
    void Identify()
    {
        for (; m_Identified < m_Count; ++m_Identified)
        {
            WalkedChild& child = m_Identified < kInlineCount ? m_Inline[m_Identified] : m_Spilled[m_Identified - kInlineCount];
            child.instanceID = child.transform->GetInstanceID();
        }
    }

    // Appends the children of parent; the range is [returned value, size()).
    size_t Append(Transform& parent)
    {
        const size_t first = m_Count;
        // A hierarchy is a chain of loads (transform, its child list, the child); the siblings
        // are fetched together, so that a branch waits for memory once, not once per child.
        for (Transform::iterator it = parent.begin(); it != parent.end(); ++it)
        {
            if (it->IsLoaded())
                __builtin_prefetch(static_cast<Transform*>(*it));
        }
        for (Transform::iterator it = parent.begin(); it != parent.end(); ++it)
        {
            if (Transform* child = *it)
                Push(WalkedChild { child, 0 });
        }
        return first;
    }

    void Truncate(size_t count)
    {
        m_Count = count;
        m_Identified = std::min(m_Identified, count);
        if (m_Spilled.size() > 0 && count < kInlineCount + m_Spilled.size())
            m_Spilled.resize_uninitialized(count > kInlineCount ? count - kInlineCount : 0);
    }

private:
    void Push(const WalkedChild& child)
    {
        if (m_Count < kInlineCount)
            m_Inline[m_Count] = child;
        else
            m_Spilled.push_back(child);
        ++m_Count;
    }

    static constexpr size_t kInlineCount = 64;
    WalkedChild m_Inline[kInlineCount];
    dynamic_array<WalkedChild> m_Spilled;
    size_t m_Count = 0;
    size_t m_Identified = 0;
};

// Whether a child the walk found is still there to visit: alive and still under the transform
// the walk found it under.
bool StillChildOf(const WalkedChild& child, const Transform* parent)
{
    return TransformStillLives(child.transform, child.instanceID) && child.transform->GetParent() == parent;
}
} // namespace

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_LocalRotation(Quaternionf::identity)
    , m_LocalPosition(Vector3f::zero)
    , m_LocalScale(Vector3f::zero)
    , m_WorldMatrixCache(Matrix4x4f::identity)
    , m_WorldTransformType(0)
    , m_WorldMatrixCacheValid(0)
    , m_WorldPoseValid(0)
    , m_HasChanged(0)
    , m_LocalTransformType(0)
    , m_NotifyTransformChanged(0)
    , m_SubtreeQuiet(0)
    , m_NonFiniteStoredPose(0)
    // Not the current epoch: objects may be made on the loading thread. A transform is reset or
    // woken, which settles it, before anything reads it.
    , m_SettledAt(0)
    , m_SubtreeChangedAt(0)
    , m_ChainChangedAt(0)
    , m_CycleCheckBatch(0)
    , m_RepairBatch(0)
    , m_NotifyBatch(0)
{
}

IMPLEMENT_CLASS(Transform)
IMPLEMENT_OBJECT_SERIALIZE(Transform)

std::atomic<uint64_t> Transform::s_ChangeEpoch{1};
std::atomic<bool> Transform::s_SettledSinceStamp{true};
uint64_t Transform::s_ListenerGeneration = 0;

IMPLEMENT_REGISTER_CLASS(Transform, nullptr, nullptr, nullptr)

// ---------------------------------------------------------------------------------------------
// Life cycle

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    m_LocalTransformType = kScaleIdentity;
    TakeChangeNow();
    if (HasGameObject())
        SendTransformChanged(kResetMask);
}

// Every transform of a batch (a loaded file, an activation, a cloning) invalidates and notifies
// its whole subtree; a subtree that an earlier transform of the same batch already covered is
// not walked again, so waking a hierarchy costs its size, not its size times its depth.
void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_NonFiniteStoredPose != 0 && (mode & kAwakeLoadedFromDisk) != 0)
        LogNonFiniteStoredPose();
    m_NonFiniteStoredPose = 0;
    const uint32_t batch = AwakeBatchScope::CurrentOrFresh();
    // Stored hierarchies can be inconsistent; every walk below and later must end.
    BreakParentCycle(batch);
    // What was read below this transform may listen.
    if (Transform* father = GetParent())
        father->ClearQuietUpward();
    RepairAndSetCacheDirty(batch);
    if ((mode & kAwakeLoadedFromDisk) == 0)
    {
        RecalculateTransformType();
        NotifySubtree(kTRSMask, batch);
    }
}

void Transform::ReplaceNonFiniteStoredPose()
{
    m_NonFiniteStoredPose = 0;
    if (!AllFinite(m_LocalRotation.GetPtr(), 4))
    {
        m_LocalRotation = Quaternionf::identity;
        m_NonFiniteStoredPose |= kStoredRotationNotFinite;
    }
    if (!AllFinite(m_LocalPosition.GetPtr(), 3))
    {
        m_LocalPosition = Vector3f::zero;
        m_NonFiniteStoredPose |= kStoredPositionNotFinite;
    }
    if (!AllFinite(m_LocalScale.GetPtr(), 3))
    {
        m_LocalScale = Vector3f::one;
        m_NonFiniteStoredPose |= kStoredScaleNotFinite;
    }
}

void Transform::LogNonFiniteStoredPose()
{
    if ((m_NonFiniteStoredPose & kStoredRotationNotFinite) != 0)
        LogStoredFieldError(*this, "m_LocalRotation", "is not finite", "it is the identity (0, 0, 0, 1)");
    if ((m_NonFiniteStoredPose & kStoredPositionNotFinite) != 0)
        LogStoredFieldError(*this, "m_LocalPosition", "is not finite", "it is (0, 0, 0)");
    if ((m_NonFiniteStoredPose & kStoredScaleNotFinite) != 0)
        LogStoredFieldError(*this, "m_LocalScale", "is not finite", "it is (1, 1, 1)");
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    ZeroNonFinite(m_LocalRotation.GetPtr(), 4);
    ZeroNonFinite(m_LocalPosition.GetPtr(), 3);
    ZeroNonFinite(m_LocalScale.GetPtr(), 3);
    m_LocalRotation = NormalizeRotationSafe(m_LocalRotation);
    RecalculateTransformType();

    Transform* father = GetParent();
    if (father != nullptr && father->Find(this) == father->end())
    {
        father->m_Children.push_back(this);
        if (!m_SubtreeQuiet)
            father->ClearQuietUpward();
    }
    RepairChildren();
}

int Transform::CalculateSupportedMessages()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? Korva::kSupportsTransformChanged : 0;
}

void Transform::SupportedMessagesDidChange(int mask)
{
    m_NotifyTransformChanged = (mask & Korva::kSupportsTransformChanged) != 0;
    // A listener that goes leaves the subtree quiet only for the next walk to find.
    if (m_NotifyTransformChanged)
        ClearQuietUpward();
}

void Transform::MakeEditorValuesLookNice()
{
    for (int axis = 0; axis < 3; ++axis)
        m_LocalScale[axis] = MakeNice(m_LocalScale[axis]);
    for (int axis = 0; axis < 3; ++axis)
        m_LocalPosition[axis] = MakeNice(m_LocalPosition[axis]);
}

// ---------------------------------------------------------------------------------------------
// The game object's side

bool Transform::HasGameObject() const
{
    return GetGameObjectPtr() != nullptr;
}

bool Transform::IsGameObjectBeingDestroyed() const
{
    const Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsBeingDestroyed();
}

bool Transform::IsGameObjectActivationInProgress() const
{
    const Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActivationInProgress();
}

// ---------------------------------------------------------------------------------------------
// Repair of loaded hierarchies

// Stored fathers can form a loop. Brent's cycle search over the chain of fathers finds it
// without marking objects; the link that closes the loop is cut, so this transform's chain
// ends at a root afterwards. Fathers already checked in this batch are known to end at a root,
// so the search stops there and every chain is walked once per batch.
void Transform::BreakParentCycle(uint32_t awakeBatch)
{
    auto next = [awakeBatch](Transform* transform) -> Transform* {
        Transform* father = transform->GetParent();
        return father != nullptr && father->m_CycleCheckBatch != awakeBatch ? father : nullptr;
    };
    if (m_CycleCheckBatch == awakeBatch)
        return;
    Transform* tortoise = this;
    Transform* hare = next(this);
    int power = 1;
    int cycleLength = 1;
    bool cycle = true;
    while (hare != tortoise)
    {
        if (hare == nullptr)
        {
            cycle = false;
            break;
        }
        if (power == cycleLength)
        {
            tortoise = hare;
            power *= 2;
            cycleLength = 0;
        }
        hare = next(hare);
        ++cycleLength;
    }

    if (cycle)
    {
        // The first transform of the loop is as many steps above this one as the hare, started a
        // loop length ahead, needs to meet the tortoise.
        tortoise = this;
        hare = this;
        for (int i = 0; i < cycleLength; ++i)
            hare = hare->GetParent();
        while (tortoise != hare)
        {
            tortoise = tortoise->GetParent();
            hare = hare->GetParent();
        }
        Transform* loopStart = tortoise;
        Transform* closing = loopStart;
        for (int i = 1; i < cycleLength; ++i)
            closing = closing->GetParent();

        ErrorStringObject(Format("The parents of transform '%s' form a cycle; it is detached from its parent.", closing->GetName()), closing);
        loopStart->ClearChild(closing);
        closing->m_Father = nullptr;
    }
    for (Transform* transform = this; transform != nullptr && transform->m_CycleCheckBatch != awakeBatch; transform = transform->GetParent())
        transform->m_CycleCheckBatch = awakeBatch;
}

// The fathers' lists are read by instance ID: resolving them would load what they name in the
// middle of a load. Each list is read once, so a father of many children costs their number, not
// its square. A father woken before (not among the objects) has its own list searched.
void Transform::DropFathersThatDoNotListThem(Object* const* objects, size_t count)
{
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        if (objects[i] != nullptr && IsObjectOfClass<Transform>(*objects[i]))
            transforms.push_back(static_cast<Transform*>(objects[i]));
    // (father, child) for every entry of the transforms' lists, and the transforms themselves.
    dynamic_array<std::pair<int, int> > listed(kMemTempAlloc);
    dynamic_array<int> checked(kMemTempAlloc);
    checked.reserve(transforms.size());
    for (Transform* transform : transforms)
    {
        checked.push_back(transform->GetInstanceID());
        for (const ImmediatePtr<Transform>& child : transform->m_Children)
            listed.push_back(std::make_pair(transform->GetInstanceID(), child.GetInstanceID()));
    }
    // A file's objects mostly come in ID order, and so do their lists.
    if (!std::is_sorted(listed.begin(), listed.end()))
        std::sort(listed.begin(), listed.end());
    if (!std::is_sorted(checked.begin(), checked.end()))
        std::sort(checked.begin(), checked.end());

    for (Transform* transform : transforms)
    {
        const int fatherID = transform->m_Father.GetInstanceID();
        const int childID = transform->GetInstanceID();
        if (fatherID == 0 || std::binary_search(listed.begin(), listed.end(), std::make_pair(fatherID, childID)))
            continue;
        Object* father = Object::IDToPointerNoThreadCheck(fatherID);
        // One of another class is dropped as it resolves.
        if (father == nullptr || !IsObjectOfClass<Transform>(*father))
            continue;
        if (!std::binary_search(checked.begin(), checked.end(), fatherID) && static_cast<Transform*>(father)->ListsChild(childID))
            continue;
        transform->DropFather(*static_cast<Transform*>(father));
    }
}

void Transform::DropFatherIfItDoesNotListIt(Object& object)
{
    if (!IsObjectOfClass<Transform>(object))
        return;
    Transform& transform = static_cast<Transform&>(object);
    const Transform* father = transform.GetParent();
    if (father != nullptr && !father->ListsChild(transform.GetInstanceID()))
        transform.DropFather(*father);
}

bool Transform::ListsChild(int instanceID) const
{
    for (const ImmediatePtr<Transform>& child : m_Children)
        if (child.GetInstanceID() == instanceID)
            return true;
    return false;
}

void Transform::DropFather(const Transform& father)
{
    LogStoredFieldError(*this, "m_Father", Format("names the transform '%s', which does not list it", father.GetName()), "the transform has no father");
    m_Father = nullptr;
}

// Removes the children that cannot be loaded, that belong to another parent, or that are listed
// again, reporting each; the others keep their order.
void Transform::RepairChildren()
{
    const size_t count = m_Children.size();
    if (count == 0)
        return;

    dynamic_array<Transform*> resolved(count, nullptr, kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        resolved[i] = m_Children[i];

    // Duplicates are found by sorting the entries that stay by child; the first entry of each
    // child carries the report, the later ones go.
    enum { kKeep, kKeepReportDuplicates, kDropDuplicate };
    dynamic_array<uint8_t> state(count, kKeep, kMemTempAlloc);
    if (count > 1)
    {
        dynamic_array<std::pair<Transform*, size_t> > byChild(kMemTempAlloc);
        byChild.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            if (resolved[i] != nullptr && resolved[i]->GetParent() == this)
                byChild.push_back(std::make_pair(resolved[i], i));
        }
        std::sort(byChild.begin(), byChild.end());
        for (size_t first = 0; first < byChild.size();)
        {
            size_t next = first + 1;
            for (; next < byChild.size() && byChild[next].first == byChild[first].first; ++next)
                state[byChild[next].second] = kDropDuplicate;
            if (next > first + 1)
                state[byChild[first].second] = kKeepReportDuplicates;
            first = next;
        }
    }

    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* child = resolved[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", this);
            continue;
        }
        if (child->GetParent() != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child);
            continue;
        }
        if (state[i] == kDropDuplicate)
            continue;
        if (state[i] == kKeepReportDuplicates)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent", child);
        m_Children[kept++] = child;
    }
    m_Children.erase(m_Children.begin() + kept, m_Children.end());
}

// Invalidation of the subtree after loading. Each transform's children are repaired before they
// are visited: once every child names its lister as father and this transform is not in a loop
// of fathers, the walk cannot come back to a transform it has left.
void Transform::RepairAndSetCacheDirty(uint32_t awakeBatch)
{
    if (m_RepairBatch == awakeBatch)
        return;
    HierarchyWalkStack<Transform*> pending;
    pending.push(this);
    while (!pending.empty())
    {
        Transform* transform = pending.top();
        pending.pop();
        transform->m_RepairBatch = awakeBatch;
        transform->RepairChildren();
        transform->TakeChangeNow();
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            Transform* child = transform->m_Children[i];
            if (child->m_RepairBatch != awakeBatch)
                pending.push(child);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* newParent, int options)
{
    if (IsGameObjectBeingDestroyed() || (newParent != nullptr && newParent->IsGameObjectBeingDestroyed()))
        return false;

    Transform* oldParent = GetParent();
    if ((oldParent != nullptr && oldParent->IsGameObjectActivationInProgress()) ||
        (newParent != nullptr && newParent->IsGameObjectActivationInProgress()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", this);
        return false;
    }

    // Only a transform with children can be above the new parent, so a leaf skips the walk.
    if (newParent == this)
        return false;
    for (const Transform* ancestor = m_Children.empty() ? nullptr : newParent; ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        if (ancestor == this)
            return false;
    }

    if ((options & kAllowPrefabParenting) == 0 && (IsPrefabParent() || (newParent != nullptr && newParent->IsPrefabParent())))
    {
        ErrorString("Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.");
        return false;
    }

    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    // The subtree takes the change messages (or the cache invalidation) below from its new
    // place, which covers whatever was still pending from the old one.
    RemoveFromParent();
    if (newParent != nullptr)
    {
        newParent->m_Children.push_back(this);
        if (!m_SubtreeQuiet)
            newParent->ClearQuietUpward();
    }
    m_Father = newParent;

    if ((options & kNoChangeMessages) == 0)
    {
        if ((options & kKeepWorldPose) != 0)
        {
            SetRotationSafe(worldRotation);
            m_LocalPosition = newParent != nullptr ? newParent->InverseTransformPoint(worldPosition) : worldPosition;
            SendTransformChanged(kChangedPosition);
            SetWorldRotationAndScale(worldRotationAndScale);
            SendTransformChanged(kChangedParent);
        }
        else
            SendTransformChanged(kResetMask);
    }

    SetCacheDirty();
    return true;
}

Transform::iterator Transform::Find(const Transform* child)
{
    for (iterator i = m_Children.begin(); i != m_Children.end(); ++i)
    {
        if (static_cast<Transform*>(*i) == child)
            return i;
    }
    return m_Children.end();
}

void Transform::ClearChild(Transform* child)
{
    const iterator found = Find(child);
    if (found != m_Children.end())
        m_Children.erase(found);
}

void Transform::RemoveFromParent()
{
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    // A transform is listed once, so the search may start at the back, where children that are
    // detached one after another (the newest first) are found at once.
    TransformComList& siblings = father->m_Children;
    for (size_t i = siblings.size(); i-- > 0;)
    {
        if (static_cast<Transform*>(siblings[i]) != this)
            continue;
        if (i + 1 == siblings.size())
            siblings.pop_back();
        else
            siblings.erase(siblings.begin() + i);
        return;
    }
}

void Transform::DetachFromParentInternal()
{
    KeepPendingChangeAbove();
    RemoveFromParent();
    m_Father = nullptr;
    InvalidateSubtreeWorldPoses();
}

void Transform::AppendChildInternal(Transform& child)
{
    m_Children.push_back(&child);
    child.m_Father = this;
    if (!child.m_SubtreeQuiet)
        ClearQuietUpward();
}

void Transform::ClearChildrenParentPointer()
{
    const uint64_t pending = std::max(m_SubtreeChangedAt, PendingChangeAbove());
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child != nullptr && child->GetParent() == this)
        {
            child->m_SubtreeChangedAt = std::max(child->m_SubtreeChangedAt, pending);
            child->m_Father = nullptr;
        }
    }
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return *root;
}

void Transform::SetCacheDirty()
{
    // A leaf (every body the physics step writes back, mostly) needs no walk.
    if (m_Children.empty())
    {
        TakeChangeNow();
        return;
    }
    HierarchyWalkStack<Transform*> pending;
    pending.push(this);
    while (!pending.empty())
    {
        Transform* transform = pending.top();
        pending.pop();
        transform->TakeChangeNow();
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            if (Transform* child = transform->m_Children[i])
                pending.push(child);
        }
    }
}

void Transform::InvalidateSubtreeWorldPoses() const
{
    if (m_Children.empty())
    {
        m_WorldPoseValid = false;
        return;
    }
    HierarchyWalkStack<const Transform*> pending;
    pending.push(this);
    while (!pending.empty())
    {
        const Transform* transform = pending.top();
        pending.pop();
        transform->m_WorldPoseValid = false;
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            if (const Transform* child = transform->m_Children[i])
                pending.push(child);
        }
    }
}

int GetTransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor)
{
    for (const Transform* current = &transform; current != nullptr; current = current->GetParent())
    {
        if (current == &ancestor)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Change notification

void Transform::SendTransformChanged(int mask)
{
    NotifySubtree(mask, 0);
}

void Transform::SettleChain() const
{
    // Up to the nearest ancestor settled at this epoch, which knows the newest stamp above it:
    // each transform then settles once an epoch, however deep, and not once per descendant read.
    const uint64_t epoch = s_ChangeEpoch.load(std::memory_order_relaxed);
    HierarchyWalkStack<const Transform*> chain;
    uint64_t pending = 0;
    for (const Transform* transform = this; transform != nullptr; transform = transform->GetParent())
    {
        if (transform->m_SettledAt == epoch)
        {
            pending = transform->m_ChainChangedAt;
            break;
        }
        chain.push(transform);
    }
    // Top-down, so that every transform of the chain settles on the way.
    while (!chain.empty())
    {
        const Transform* transform = chain.top();
        chain.pop();
        pending = std::max(pending, transform->m_SubtreeChangedAt);
        if (pending > transform->m_SettledAt)
        {
            transform->InvalidateWorldCaches();
            transform->m_HasChanged = true;
        }
        transform->MarkSettled();
        transform->m_ChainChangedAt = pending;
    }
}

void Transform::TakeChangeNow()
{
    InvalidateWorldCaches();
    m_HasChanged = true;
    MarkSettled();
}

void Transform::MarkSubtreeChanged()
{
    if (s_SettledSinceStamp.load(std::memory_order_relaxed))
    {
        s_ChangeEpoch.fetch_add(1, std::memory_order_relaxed);
        s_SettledSinceStamp.store(false, std::memory_order_relaxed);
    }
    m_SubtreeChangedAt = s_ChangeEpoch.load(std::memory_order_relaxed);
}

uint64_t Transform::PendingChangeAbove() const
{
    uint64_t pending = 0;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        pending = std::max(pending, ancestor->m_SubtreeChangedAt);
    return pending;
}

void Transform::KeepPendingChangeAbove()
{
    m_SubtreeChangedAt = std::max(m_SubtreeChangedAt, PendingChangeAbove());
}

void Transform::ClearQuietUpward()
{
    for (Transform* transform = this; transform != nullptr && transform->m_SubtreeQuiet; transform = transform->GetParent())
        transform->m_SubtreeQuiet = false;
    ++s_ListenerGeneration;
}

bool Transform::NotifyOne(int mask, bool first, size_t& handlerRuns)
{
    TakeChangeNow();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return true;
    const bool notify = m_NotifyTransformChanged != 0;
    // The active state of the whole subtree follows from the first transform's walk; the
    // descendants asking again would walk their subtrees once per ancestor.
    const bool parentChanged = first && (mask & kChangedParent) != 0;
    if (!notify && !parentChanged)
        return true;
    const int instanceID = GetInstanceID();
    // The map is asked whether this transform lives only when a handler let some object go.
    const uint32_t destroys = GetObjectDestroyCount();
    if (notify)
    {
        MessageData data = MessageData::Int(mask);
        gameObject->SendMessageAny(kTransformChanged, data);
        ++handlerRuns;
        if (GetObjectDestroyCount() != destroys && !TransformStillLives(this, instanceID))
            return false;
    }
    // After the message: the handlers see the change before the active state follows it.
    if (parentChanged)
    {
        gameObject->TransformParentHasChanged();
        ++handlerRuns;
        if (GetObjectDestroyCount() != destroys && !TransformStillLives(this, instanceID))
            return false;
    }
    return true;
}

// Pre-order over the subtree with an explicit stack, over the children each transform had when
// the walk entered it: handlers may change the lists, so a child is visited only if it still
// lives under that transform then, and a transform that a handler destroyed is left at once.
// The walk also finds which subtrees hold no listener, for the next walk to stamp instead of
// enter; what it finds is kept only when no listener may have come or moved meanwhile.
void Transform::NotifySubtree(int mask, uint32_t awakeBatch)
{
    if (awakeBatch != 0)
    {
        if (m_NotifyBatch == awakeBatch)
            return;
        m_NotifyBatch = awakeBatch;
    }
    // A quiet transform without children takes the change at once (below): a stamp starts a new
    // epoch, after which every transform's first read walks up its chain again.
    if (m_SubtreeQuiet && !m_Children.empty())
    {
        // Stamped first: the active-state handlers below see the whole subtree changed.
        MarkSubtreeChanged();
        if ((mask & kChangedParent) != 0)
        {
            size_t handlerRuns = 0;
            NotifyOne(mask, true, handlerRuns);
        }
        return;
    }
    const uint64_t generation = s_ListenerGeneration;
    const bool listens = Listens();
    size_t handlerRuns = 0;
    if (!NotifyOne(mask, true, handlerRuns))
        return;
    if (m_Children.empty())
    {
        if (!listens && generation == s_ListenerGeneration)
            m_SubtreeQuiet = true;
        return;
    }
    const int childMask = mask | kChangedPosition;
    WalkedChildren children;
    HierarchyWalkStack<TransformWalkFrame> stack;
    {
        const size_t first = children.Append(*this);
        stack.push(TransformWalkFrame { this, GetInstanceID(), first, first, children.size(), handlerRuns, handlerRuns, !listens });
    }
    while (!stack.empty())
    {
        TransformWalkFrame& frame = stack.top();
        // Only handlers that ran since the frame was last looked at can have destroyed it.
        if (frame.checkedAt != handlerRuns)
        {
            if (!TransformStillLives(frame.transform, frame.instanceID))
            {
                children.Truncate(frame.firstChild);
                stack.pop();
                if (!stack.empty())
                    stack.top().quiet = false;
                continue;
            }
            frame.checkedAt = handlerRuns;
        }
        if (frame.nextChild == frame.endChild)
        {
            Transform* finished = frame.transform;
            const bool quiet = frame.quiet;
            children.Truncate(frame.firstChild);
            stack.pop();
            if (quiet && generation == s_ListenerGeneration)
                finished->m_SubtreeQuiet = true;
            if (!stack.empty() && !quiet)
                stack.top().quiet = false;
            continue;
        }
        const WalkedChild walked = children[frame.nextChild++];
        if (frame.enteredAt != handlerRuns && !StillChildOf(walked, frame.transform))
        {
            frame.quiet = false;
            continue;
        }
        Transform* child = walked.transform;
        if (awakeBatch != 0)
        {
            if (child->m_NotifyBatch == awakeBatch)
                continue;
            child->m_NotifyBatch = awakeBatch;
        }
        if (child->m_SubtreeQuiet)
        {
            if (child->m_Children.empty())
                child->TakeChangeNow();
            else
                child->MarkSubtreeChanged();
            continue;
        }
        if (!child->m_Children.empty())
            __builtin_prefetch(child->m_Children.data());
        const bool childListens = child->Listens();
        if (child->m_NotifyTransformChanged != 0 && child->GetGameObjectPtr() != nullptr)
            children.Identify();
        if (!child->NotifyOne(childMask, false, handlerRuns))
        {
            frame.quiet = false;
            continue;
        }
        if (!child->m_Children.empty())
        {
            const size_t first = children.Append(*child);
            // The child lives (its handlers, if any, have run): its ID can be read.
            stack.push(TransformWalkFrame { child, child->GetInstanceID(), first, first, children.size(), handlerRuns, handlerRuns, !childListens });
            continue;
        }
        if (childListens)
            frame.quiet = false;
        else if (generation == s_ListenerGeneration)
            child->m_SubtreeQuiet = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Local values

TransformType ClassifyLocalScale(const Vector3f& scale)
{
    const float tolerance = 0.0001f;
    if (std::fabs(scale.x - scale.y) < tolerance && std::fabs(scale.y - scale.z) < tolerance)
    {
        if (std::fabs(scale.x - 1.0f) < tolerance)
            return kScaleIdentity;
        // A uniform negative scale mirrors, and mirroring is classified with the non-uniform.
        if (scale.x < 0.0f)
            return (TransformType)(kScaleNonUniform | kScaleOddNegative);
        return kScaleUniform;
    }
    if (scale.x * scale.y * scale.z < 0.0f)
        return (TransformType)(kScaleNonUniform | kScaleOddNegative);
    return kScaleNonUniform;
}

void Transform::RecalculateTransformType()
{
    m_LocalTransformType = (uint8_t)ClassifyLocalScale(m_LocalScale);
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeRotationSafe(m_LocalRotation)) * kRadiansToDegrees;
}

// ---------------------------------------------------------------------------------------------
// World values

// The walk up the parents, for a transform near the root.
void Transform::WalkWorldPose(WorldPose& pose) const
{
    pose.position = m_LocalPosition;
    pose.rotation = m_LocalRotation;
    QuaternionToMatrix(m_LocalRotation, pose.rotationAndScale);
    pose.rotationAndScale.Scale(m_LocalScale);
    pose.depth = 0;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        pose.position = ancestor->m_LocalPosition + RotateVectorByQuat(ancestor->m_LocalRotation, Scale(ancestor->m_LocalScale, pose.position));
        pose.rotation = ancestor->m_LocalRotation * pose.rotation;
        Matrix3x3f above;
        QuaternionToMatrix(ancestor->m_LocalRotation, above);
        above.Scale(ancestor->m_LocalScale);
        above *= pose.rotationAndScale;
        pose.rotationAndScale = above;
        ++pose.depth;
    }
}

const Transform::WorldPose& Transform::CachedWorldPose() const
{
    Settle();
    if (m_WorldPoseValid)
        return m_WorldPose;
    HierarchyWalkStack<const Transform*> chain;
    const Transform* above = this;
    while (above != nullptr)
    {
        above->Settle();
        if (above->m_WorldPoseValid)
            break;
        chain.push(above);
        above = above->GetParent();
    }
    while (!chain.empty())
    {
        const Transform& current = *chain.top();
        chain.pop();
        WorldPose& pose = current.m_WorldPose;
        if (above == nullptr || above->m_WorldPose.depth + 1 <= kExactWalkDepth)
            current.WalkWorldPose(pose);
        else
        {
            const WorldPose& parent = above->m_WorldPose;
            Matrix3x3f local;
            QuaternionToMatrix(current.m_LocalRotation, local);
            local.Scale(current.m_LocalScale);
            pose.position = parent.position + parent.rotationAndScale.MultiplyVector3(current.m_LocalPosition);
            pose.rotation = parent.rotation * current.m_LocalRotation;
            pose.rotationAndScale = parent.rotationAndScale;
            pose.rotationAndScale *= local;
            pose.depth = parent.depth + 1;
        }
        current.m_WorldPoseValid = true;
        above = &current;
    }
    return m_WorldPose;
}

Vector3f Transform::GetPosition() const
{
    return CachedWorldPose().position;
}

Quaternionf Transform::GetRotation() const
{
    return CachedWorldPose().rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    const WorldPose& pose = CachedWorldPose();
    position = pose.position;
    rotation = pose.rotation;
}

TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotation(position, rotation);
    int type = m_LocalTransformType;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        type = AccumulateChainType(type, ancestor->m_LocalTransformType);
    return FinishChainType(type);
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const WorldPose& pose = CachedWorldPose();
    if (pose.depth > kExactWalkDepth)
        return pose.position + pose.rotationAndScale.MultiplyVector3(point);
    Vector3f position = point;
    for (const Transform* current = this; current != nullptr; current = current->GetParent())
        position = current->m_LocalPosition + RotateVectorByQuat(current->m_LocalRotation, Scale(current->m_LocalScale, position));
    return position;
}

// From the root down to this transform: each step undoes one transform's local pose.
Vector3f Transform::WalkInverseTransformPoint(const Vector3f& point) const
{
    HierarchyWalkStack<const Transform*> chain;
    for (const Transform* current = this; current != nullptr; current = current->GetParent())
        chain.push(current);
    Vector3f local = point;
    while (!chain.empty())
    {
        const Transform* current = chain.top();
        chain.pop();
        local = RotateVectorByQuat(Conjugate(current->m_LocalRotation), local - current->m_LocalPosition);
        if (current->m_LocalTransformType != kScaleIdentity)
            local = Scale(local, InverseScaleSafe(current->m_LocalScale));
    }
    return local;
}

// Deep below the root, the inverse of the kept world pose; a world scale without an inverse (a
// zero scale somewhere above) takes the walk, which projects along the flattened axes.
Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const WorldPose& pose = CachedWorldPose();
    if (pose.depth <= kExactWalkDepth)
        return WalkInverseTransformPoint(point);
    Matrix3x3f inverse = pose.rotationAndScale;
    if (!inverse.Invert())
        return WalkInverseTransformPoint(point);
    return inverse.MultiplyVector3(point - pose.position);
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const
{
    return GetPosition() + (point - TransformPoint(offset));
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    return CachedWorldPose().rotationAndScale;
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    inverseRotation *= GetWorldRotationAndScale();
    return inverseRotation;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

// ---------------------------------------------------------------------------------------------
// Matrices

TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& matrix) const
{
    if (m_LocalTransformType != kScaleIdentity)
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
    return (TransformType)m_LocalTransformType;
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    Settle();
    if (m_WorldMatrixCacheValid)
    {
        matrix = m_WorldMatrixCache;
        return (TransformType)m_WorldTransformType;
    }

    const Transform* chain[kMaxCachedChainPass];
    int chainLength = 0;
    const Transform* above = this;
    while (above != nullptr && chainLength < kMaxCachedChainPass)
    {
        above->Settle();
        if (above->m_WorldMatrixCacheValid)
            break;
        chain[chainLength++] = above;
        above = above->GetParent();
    }
    // A chain longer than one pass: the ancestor above it is computed first, by the loop.
    if (above != nullptr)
    {
        Matrix4x4f ignored;
        above->CalculateTransformMatrixIterative(ignored);
    }

    // Top-down, so that each transform multiplies onto the finished cache of the one above it.
    for (int i = chainLength - 1; i >= 0; --i)
    {
        const Transform& current = *chain[i];
        Matrix4x4f local;
        const int localType = current.CalculateLocalTransformMatrix(local);
        if (above != nullptr)
        {
            MultiplyMatrices3x4(above->m_WorldMatrixCache, local, current.m_WorldMatrixCache);
            current.m_WorldTransformType = (uint8_t)FinishChainType(AccumulateChainType(localType, above->m_WorldTransformType));
        }
        else
        {
            current.m_WorldMatrixCache = local;
            current.m_WorldTransformType = (uint8_t)FinishChainType(localType);
        }
        current.m_WorldMatrixCacheValid = true;
        above = &current;
    }

    matrix = m_WorldMatrixCache;
    return (TransformType)m_WorldTransformType;
}

TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& matrix) const
{
    Settle();
    if (m_WorldMatrixCacheValid)
    {
        matrix = m_WorldMatrixCache;
        return (TransformType)m_WorldTransformType;
    }

    Matrix4x4f product;
    int type = CalculateLocalTransformMatrix(product);
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        ancestor->Settle();
        if (ancestor->m_WorldMatrixCacheValid)
        {
            MultiplyMatrices3x4(ancestor->m_WorldMatrixCache, product, product);
            type = AccumulateChainType(type, ancestor->m_WorldTransformType);
            break;
        }
        Matrix4x4f local;
        const int localType = ancestor->CalculateLocalTransformMatrix(local);
        MultiplyMatrices3x4(local, product, product);
        type = AccumulateChainType(type, localType);
    }

    m_WorldMatrixCache = product;
    m_WorldTransformType = (uint8_t)FinishChainType(type);
    m_WorldMatrixCacheValid = true;
    matrix = product;
    return (TransformType)m_WorldTransformType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    CalculateTransformMatrix(matrix);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f result;
    bool first = true;
    for (const Transform* current = this; current != nullptr; current = current->GetParent())
    {
        Matrix4x4f inverse;
        inverse.SetTRInverse(current->m_LocalPosition, current->m_LocalRotation);
        if (current->m_LocalTransformType != kScaleIdentity)
        {
            const Vector3f inverseScale = InverseScaleSafe(current->m_LocalScale);
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    inverse.Get(row, column) *= inverseScale[row];
        }
        if (first)
            result = inverse;
        else
            MultiplyMatrices3x4(result, inverse, result);
        first = false;
    }
    return result;
}

void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f matrix;
    GetLocalToWorldMatrixNoScale(matrix);
    return matrix;
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTRInverse(position, rotation);
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f matrix;
    GetWorldToLocalMatrixNoScale(matrix);
    return matrix;
}

TransformType Transform::CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    const TransformType type = GetPositionAndRotationWithTransformType(position, rotation);
    matrix.SetTR(position, rotation);
    return type;
}

TransformType Transform::CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const
{
    int type = CalculateLocalTransformMatrix(matrix);
    uniformScale = m_LocalScale.x;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        Matrix4x4f local;
        const int localType = ancestor->CalculateLocalTransformMatrix(local);
        MultiplyMatrices3x4(local, matrix, matrix);
        type = AccumulateChainType(type, localType);
        uniformScale *= ancestor->m_LocalScale.x;
    }
    const TransformType chainType = FinishChainType(type);

    if ((chainType & kScaleNonUniform) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        ScaleLeftByWorldPose(position, rotation, matrix, scaleMatrix);
        matrix.SetTR(position, rotation);
        uniformScale = 1.0f;
    }
    else
        scaleMatrix.SetIdentity();
    return chainType;
}

TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& scaleDelta) const
{
    Matrix4x4f matrix;
    const TransformType type = CalculateTransformMatrix(matrix);
    if ((type & (kScaleUniform | kScaleNonUniform)) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        ScaleLeftByWorldPose(position, rotation, matrix, scaleDelta);
    }
    else
        scaleDelta.SetIdentity();
    return type;
}

// ---------------------------------------------------------------------------------------------
// Setters

void Transform::ApplyWorldPosition(const Vector3f& position)
{
    const Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
}

void Transform::ApplyWorldRotation(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kChangedPosition);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    SendTransformChanged(kChangedRotation);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeRotationSafe(rotation);
    SendTransformChanged(kChangedRotation);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateTransformType();
    SendTransformChanged(kTRSMask);
}

void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    SendTransformChanged(kChangedPosition | kChangedRotation);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = NormalizeRotationSafe(rotation);
    m_LocalScale = scale;
    RecalculateTransformType();
    SendTransformChanged(kTRSMask);
}

void Transform::SetLocalEulerAngles(const Vector3f& eulerAngles)
{
    m_LocalRotation = NormalizeRotationSafe(EulerToQuaternion(eulerAngles * kDegreesToRadians));
    SendTransformChanged(kChangedRotation);
}

void Transform::SetPosition(const Vector3f& position)
{
    ApplyWorldPosition(position);
    SendTransformChanged(kChangedPosition);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    ApplyWorldRotation(rotation);
    SendTransformChanged(kChangedRotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    ApplyWorldRotation(rotation);
    m_LocalRotation = NormalizeRotationSafe(m_LocalRotation);
    SendTransformChanged(kChangedRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    ApplyWorldPosition(position);
    ApplyWorldRotation(rotation);
    SendTransformChanged(kChangedPosition | kChangedRotation);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    ApplyWorldPosition(position);
    ApplyWorldRotation(rotation);
    m_LocalRotation = NormalizeRotationSafe(m_LocalRotation);
    SendTransformChanged(kChangedPosition | kChangedRotation);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset)
{
    ApplyWorldPosition(GetPosition() + (position - TransformPoint(offset)));
    SendTransformChanged(kChangedPosition);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale)
{
    m_LocalScale = Vector3f::one;
    m_WorldPoseValid = false;
    Matrix3x3f local = GetWorldRotationAndScale();
    local.Invert();
    local *= rotationAndScale;
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    RecalculateTransformType();
    SendTransformChanged(kTRSMask);
}

// No message and the matrix cache stays (the caller sends its own message), but the kept world
// poses of the subtree follow the change: the queries answer what the walk up would.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    ApplyWorldPosition(position);
    InvalidateSubtreeWorldPoses();
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    ApplyWorldRotation(rotation);
    InvalidateSubtreeWorldPoses();
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    ApplyWorldPosition(position);
    ApplyWorldRotation(rotation);
    InvalidateSubtreeWorldPoses();
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    ApplyWorldPosition(position);
    ApplyWorldRotation(rotation);
    m_LocalRotation = NormalizeRotationSafe(m_LocalRotation);
    InvalidateSubtreeWorldPoses();
}

// ---------------------------------------------------------------------------------------------
// Rotation about an axis. The product is normalised only afterwards, so an axis that is not of
// unit length changes the angle.

namespace
{
Quaternionf AxisAngleUnnormalized(const Vector3f& axis, float angle)
{
    const float halfAngle = angle * 0.5f;
    const float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}
} // namespace

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleUnnormalized(localAxis, angle));
    SendTransformChanged(kChangedRotation);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float angle)
{
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(localAxis) <= Vector3f::epsilon)
        return;
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleUnnormalized(Normalize(localAxis), angle));
    SendTransformChanged(kChangedRotation);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    m_LocalRotation = Normalize(AxisAngleUnnormalized(localAxis, angle) * m_LocalRotation);
    SendTransformChanged(kChangedRotation);
}

void Transform::RotateAroundLocalSafe(const Vector3f& localAxis, float angle)
{
    if (SqrMagnitude(localAxis) <= Vector3f::epsilon)
        return;
    m_LocalRotation = Normalize(AxisAngleUnnormalized(Normalize(localAxis), angle) * m_LocalRotation);
    SendTransformChanged(kChangedRotation);
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    // Receivers may destroy or move any part of the hierarchy: each transform is checked by its
    // ID after its game object was told, and a child only if it is still where it was found.
    auto deliver = [&message, &data](Transform* transform, int instanceID) {
        if (Korva::GameObject* gameObject = transform->GetGameObjectPtr())
            gameObject->SendMessageAny(message, data);
        return TransformStillLives(transform, instanceID);
    };
    if (!deliver(this, GetInstanceID()))
        return;
    WalkedChildren children;
    HierarchyWalkStack<TransformWalkFrame> stack;
    {
        const size_t first = children.Append(*this);
        stack.push(TransformWalkFrame { this, GetInstanceID(), first, first, children.size(), 0, 0, false });
    }
    while (!stack.empty())
    {
        TransformWalkFrame& frame = stack.top();
        if (!TransformStillLives(frame.transform, frame.instanceID) || frame.nextChild == frame.endChild)
        {
            children.Truncate(frame.firstChild);
            stack.pop();
            continue;
        }
        const WalkedChild walked = children[frame.nextChild++];
        if (!StillChildOf(walked, frame.transform))
            continue;
        children.Identify();
        const int instanceID = children[frame.nextChild - 1].instanceID;
        if (deliver(walked.transform, instanceID))
        {
            const size_t first = children.Append(*walked.transform);
            stack.push(TransformWalkFrame { walked.transform, instanceID, first, first, children.size(), 0, 0, false });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Searches

Transform* FindTransformWithName(Transform* root, const char* name)
{
    if (root == nullptr || name == nullptr)
        return nullptr;
    HierarchyWalkStack<Transform*> pending;
    pending.push(root);
    while (!pending.empty())
    {
        Transform* transform = pending.top();
        pending.pop();
        if (std::strcmp(transform->GetName(), name) == 0)
            return transform;
        for (int i = transform->GetChildrenCount(); i-- > 0;)
        {
            if (Transform* child = transform->GetChild(i))
                pending.push(child);
        }
    }
    return nullptr;
}

void AppendTransformPath(std::string& path, const char* name)
{
    if (!path.empty())
        path += '/';
    path += name;
}

void AppendTransformPath(KorvaStr& path, const char* name)
{
    if (!path.empty())
        path += '/';
    path += name;
}

std::string CalculateTransformPath(const Transform& transform, const Transform* ancestor)
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* current = &transform; current != nullptr && current != ancestor; current = current->GetParent())
        chain.push_back(current);
    std::string path;
    for (size_t i = chain.size(); i-- > 0;)
        AppendTransformPath(path, chain[i]->GetName());
    return path;
}

Transform* FindRelativeTransformWithPath(Transform* transform, const char* path)
{
    if (transform == nullptr || path == nullptr)
        return nullptr;
    if (s_PathSearchDepth >= kMaxPathSearchDepth)
        return nullptr;
    const PathSearchDepthGuard guard;

    if (path[0] == '\0')
        return transform;
    if (path[0] == '.' && path[1] == '.' && (path[2] == '/' || path[2] == '\0'))
    {
        Transform* parent = transform->GetParent();
        if (path[2] == '\0' || parent == nullptr)
            return parent;
        return FindRelativeTransformWithPath(parent, path + 3);
    }
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const char* separator = std::strchr(path, '/');
    const size_t segmentLength = separator != nullptr ? (size_t)(separator - path) : std::strlen(path);
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child == nullptr)
            continue;
        const char* name = child->GetName();
        if (std::strncmp(name, path, segmentLength) != 0 || name[segmentLength] != '\0')
            continue;
        if (separator == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(child, separator + 1))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* const start = path;
    if (path[0] == '/')
        ++path;
    if (path[0] == '\0')
        return nullptr;
    const bool rootOnly = path != start;
    const char* separator = std::strchr(path, '/');
    const size_t segmentLength = separator != nullptr ? (size_t)(separator - path) : std::strlen(path);
    const char* rest = separator != nullptr ? separator + 1 : path + segmentLength;
    if (Korva::GameObjectManager::s_Instance == nullptr)
        return nullptr;
    Korva::GameObjectManager& manager = Korva::GetGameObjectManager();
    Korva::GameObjectList* const lists[2] = { &manager.m_TaggedActiveNodes, &manager.m_UntaggedActiveNodes };
    for (Korva::GameObjectList* list : lists)
    {
        for (Korva::GameObjectListNode* node = list->begin(); node != list->end(); node = node->m_Next)
        {
            Korva::GameObject* candidate = node->m_Data;
            const char* name = candidate->GetName();
            if (std::strncmp(name, path, segmentLength) != 0 || name[segmentLength] != '\0')
                continue;
            Transform* transform = candidate->GetComponentT<Transform>();
            if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
                continue;
            Transform* found = FindRelativeTransformWithPath(transform, rest);
            Korva::GameObject* foundGameObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
            if (foundGameObject != nullptr && foundGameObject->IsActive())
                return found;
        }
    }
    return nullptr;
}
