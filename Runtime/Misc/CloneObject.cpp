// Cloning through the stored form: the clones are produced (a whole subtree for game objects and
// components), each source is written into memory blocks and read back into its clone, the
// references among the clones are remapped, and the clones are woken together.
#include "Runtime/Misc/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BlockMemoryCacheWriter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
// Each source is paired with its clone by instance ID in a TempRemapTable, and that table drives
// the later steps. CollectAndProduceClonedIsland fills and sorts it, CloneObjectImpl walks it to
// copy the stored data and redirect references, and AwakeAndActivateClonedObjects walks it again
// to wake the clones. Producing has to finish before copying starts, because an object may refer
// to one that is produced after it. Naming and placing come between copying and waking. A
// production failure empties the table, so a wake that still follows finds nothing to do.
ProfilerInformation gInstantiateProfile("Instantiate", kProfilerOther);

const size_t kReservedPairs = 64;
const size_t kReservedBlocks = 256;
// Two passes are allowed, after a fixed step and after the frame update, and a due destruction
// goes with whichever runs first. A pass at frame start leaves it queued.
const int kDelayedDestroyMode = DelayedCallManager::kCallAfterFixedStep | DelayedCallManager::kCallAfterFrameUpdate;

MemLabelId TempLabel() { return MemLabelId(kMemTempAllocId, get_current_allocation_root_header_internal()); }

// Compares the source ID alone, so a search key can carry 0 as its clone ID: (120, 0) finds the
// pair (120, 340).
bool LessBySource(const ClonePair& a, const ClonePair& b) { return a.first < b.first; }

// Handed to the remap transfer, which asks it for a new ID for a stored reference. The table must
// be sorted by source ID before the first lookup.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& remap) : m_Remap(remap) {}

    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        // With the table (10, 50), (14, 52), the ID 14 gives 52. The ID 12 lands on the pair of
        // 14, fails the equality test and comes back as 12, which is how references to objects
        // outside the cloned subtree stay as they are.
        const ClonePair key(oldInstanceID, 0);
        TempRemapTable::const_iterator found = std::lower_bound(m_Remap.begin(), m_Remap.end(), key, LessBySource);
        if (found != m_Remap.end() && found->first == oldInstanceID)
            return found->second;
        return oldInstanceID;
    }

private:
    // A reference, not a copy: the table has to outlive the functor.
    const TempRemapTable& m_Remap;
};

// The clone of one game object with clones of its components, in list order; false when one of
// them could not be produced (what was made is in the table).
bool ProduceGameObjectWithComponents(GameObject& source, TempRemapTable& remap, GameObject*& clone)
{
    clone = nullptr;
    Object* produced = ProduceClone(source);
    if (produced == nullptr)
        return false;
    // The cast holds because ProduceClone makes an object of the source's own class ID.
    clone = static_cast<GameObject*>(produced);
    // Recorded before the components are tried, so that DestroyClones can find this clone if one
    // of them fails.
    remap.push_back(ClonePair(source.GetInstanceID(), clone->GetInstanceID()));
    // An entry dropped while it is resolved moves the next one to its index: looked at again.
    for (int i = 0; i < source.GetComponentCount();)
    {
        bool dropped;
        Component* component = source.GetComponentPtrAtIndex(i, dropped);
        if (dropped)
            continue;
        // Moves on before the null test; otherwise an empty entry would be looked at forever.
        ++i;
        if (component == nullptr)
            continue;
        Object* componentClone = ProduceClone(*component);
        if (componentClone == nullptr)
            return false;
        // The pair goes in as soon as the component clone exists, for the same cleanup. Empty
        // source entries leave no gap: a list of Transform, null, Probe becomes Transform, Probe.
        remap.push_back(ClonePair(component->GetInstanceID(), componentClone->GetInstanceID()));
        GameObject::AddComponentInternal(*clone, *static_cast<Component*>(componentClone));
    }
    return true;
}

// A null result is allowed. The hierarchy walk then treats the game object as having no children
// to visit.
Transform* ExactTransformOf(GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentExactTypeImplementation(kTransformClassID));
}

// A source transform whose children are being cloned, with the clone they are linked under.
struct CloneVisit
{
    Transform* source;
    Transform* clone;
    // Index of the child to visit next. The entry stays on the stack while that child's subtree is
    // cloned, and the walk resumes here afterwards.
    int nextChild;
};

// Depth first, a game object before its children, with an explicit stack: no recursion, so a
// chain of any depth clones. The clones are linked directly: they are new, in no list, and are
// neither woken nor told until the whole cloning is done. False when some object of the
// subtree could not be produced.
bool CollectAndProduceGameObjectHierarchy(GameObject& source, Transform* sourceTransform, TempRemapTable& remap)
{
    GameObject* rootClone;
    if (!ProduceGameObjectWithComponents(source, remap, rootClone))
        return false;
    Transform* rootCloneTransform = sourceTransform != nullptr ? ExactTransformOf(*rootClone) : nullptr;
    // Without a transform there is no hierarchy to follow, and the single game object with its
    // components is already a complete result.
    if (rootCloneTransform == nullptr)
        return true;
    HierarchyWalkStack<CloneVisit> stack;
    stack.push(CloneVisit { sourceTransform, rootCloneTransform, 0 });
    // For A with children B and C, and D under B, the order of production is A, B, D, C: pushing B
    // makes its children come before A's next one.
    while (!stack.empty())
    {
        CloneVisit& visit = stack.top();
        if (visit.nextChild >= visit.source->GetChildrenCount())
        {
            stack.pop();
            continue;
        }
        // The index advances before the child is examined, so the skip below cannot meet the same
        // child again. The clone pointer is copied out too, as visit refers into the stack and is
        // not used once a new entry is pushed.
        Transform* child = visit.source->GetChild(visit.nextChild++);
        Transform* parentClone = visit.clone;
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject == nullptr)
            continue;
        GameObject* childClone;
        if (!ProduceGameObjectWithComponents(*childObject, remap, childClone))
            return false;
        if (Transform* childCloneTransform = ExactTransformOf(*childClone))
        {
            // Children are appended in source order, so siblings keep their order in the copy.
            parentClone->AppendChildInternal(*childCloneTransform);
            stack.push(CloneVisit { child, childCloneTransform, 0 });
        }
    }
    return true;
}

// A component stands for its game object, so passing one clones the game object's subtree. A
// component without a game object is cloned alone, like any other object. Pairs are appended, and
// the later steps treat the whole table as one cloning, so it should come in empty.
bool CollectAndProduceClonedIsland(Object& object, TempRemapTable& remap)
{
    remap.reserve(kReservedPairs);
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(object.GetClassID(), kComponentClassID))
        gameObject = static_cast<Component&>(object).GetGameObject();
    else if (object.GetClassID() == kGameObjectClassID)
        gameObject = static_cast<GameObject*>(&object);

    bool produced;
    if (gameObject != nullptr)
        produced = CollectAndProduceGameObjectHierarchy(*gameObject, ExactTransformOf(*gameObject), remap);
    else
    {
        Object* clone = ProduceClone(object);
        produced = clone != nullptr;
        if (produced)
            remap.push_back(ClonePair(object.GetInstanceID(), clone->GetInstanceID()));
    }
    // Pairs arrive in walk order, which says nothing about their IDs; the binary searches in the
    // remap functor and in CloneObjectImpl need them sorted.
    std::sort(remap.begin(), remap.end(), LessBySource);
    return produced;
}

// The clones of a cloning that failed are freed together; they were never woken or linked.
void DestroyClones(TempRemapTable& remap)
{
    BatchDelete batch = CreateBatchDelete(remap.size());
    for (size_t i = 0; i < remap.size(); ++i)
        AppendToBatchDelete(batch, Object::IDToPointerNoThreadCheck(remap[i].second));
    CommitBatchDelete(batch);
    // Callers may still pass the table on to the wake, and cleared it no longer names freed
    // objects.
    remap.clear();
}

// Three passes whose order matters: the source is written to memory, the clone reads that data,
// and then the clone's references are remapped. After the read the clone still holds the source's
// reference IDs, so remapping any earlier would be overwritten.
void CopyIntoClone(Object& source, Object& clone, BlockMemoryCacheWriter& blocks, RemapPPtrTransfer& remapTransfer)
{
    StreamedBinaryWrite<false> write;
    // The write and the read get the same flag, because the reader has to expect the same fields
    // in the same order as the writer put them down.
    write.Init(kTransferSkipComponentLinks, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(blocks);
    source.VirtualRedirectTransfer(write);
    write.GetCache().CompleteWriting();

    // Reads straight from the writer's blocks, so the block size must be the writer's and the
    // blocks must stay alive until the read has ended. The length is taken after CompleteWriting.
    MemoryCacherReadBlocks reader(blocks.GetBlocks(), blocks.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
    StreamedBinaryRead<false> read;
    read.Init(kTransferSkipComponentLinks);
    read.GetCache().InitRead(reader, 0, blocks.GetFileLength());
    clone.VirtualRedirectTransfer(read);
    read.GetCache().End();

    clone.VirtualRedirectTransfer(remapTransfer);
}

Transform* RootTransformOf(Object& clone)
{
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(clone.GetClassID(), kComponentClassID))
        gameObject = static_cast<Component&>(clone).GetGameObject();
    else if (clone.GetClassID() == kGameObjectClassID)
        gameObject = static_cast<GameObject*>(&clone);
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentExactTypeImplementation(kTransformClassID)) : nullptr;
}

// The old name is copied into a string before SetName replaces it. Cloning a clone adds the suffix
// again: "Cube(Clone)" becomes "Cube(Clone)(Clone)". For a component the name is that of its game
// object.
void AppendCloneSuffix(Object& clone)
{
    const std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}
}

Object* ProduceClone(Object& source)
{
    // The ID passed is 0, not the source's; the clone's own ID is read from the produced object
    // when its pair is recorded.
    return Object::Produce(source.GetClassID(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

// The clones come back unwoken, so the caller must pass the same table to
// AwakeAndActivateClonedObjects.
Object* CloneObjectImpl(Object* object, TempRemapTable& remap)
{
    if (object == nullptr)
        return nullptr;
    if (!CollectAndProduceClonedIsland(*object, remap))
    {
        ErrorStringObject(Format("The object '%s' cannot be cloned: one of its objects is of a class that cannot be produced.", object->GetName()), object);
        DestroyClones(remap);
        return nullptr;
    }

    // One writer serves the whole loop, so its blocks are reused from object to object.
    BlockMemoryCacheWriter blocks(TempLabel());
    blocks.ReserveBlockPointers(kReservedBlocks);
    RemapFunctorTempRemapTable functor(remap);
    RemapPPtrTransfer remapTransfer(kTransferSkipComponentLinks, true);
    // The transfer is given a pointer, so the functor has to live as long as the loop below runs.
    remapTransfer.SetGenerateIDFunctor(&functor);

    for (size_t i = 0; i < remap.size(); ++i)
    {
        Object* source = Object::IDToPointer(remap[i].first);
        Object* clone = Object::IDToPointer(remap[i].second);
        // A pair is skipped when either of its IDs no longer leads to an object.
        if (source == nullptr || clone == nullptr)
            continue;
        CopyIntoClone(*source, *clone, blocks, remapTransfer);
    }

    // The sort may have moved the requested object's pair away from the front, so it is searched
    // for by source ID.
    const ClonePair key(object->GetInstanceID(), 0);
    TempRemapTable::iterator found = std::lower_bound(remap.begin(), remap.end(), key, LessBySource);
    if (found == remap.end() || found->first != object->GetInstanceID() || found->second == 0)
        return nullptr;
    return Object::IDToPointer(found->second);
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& remap)
{
    PROFILER_AUTO(gInstantiateProfile, &source);
    Object* clone = CloneObjectImpl(&source, remap);
    if (clone == nullptr)
        return nullptr;
    Transform* transform = RootTransformOf(*clone);
    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        // Placed before the wake, so the clones' Awake already sees the final position and
        // rotation. For a cloned component this moves the transform of its game object; a clone
        // without one is just renamed.
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

namespace
{
// The clones' Awake and OnEnable may destroy the clone that is to be returned: it is looked up
// again by its instance ID once they have run.
Object* CloneAfterAwake(Object* clone, TempRemapTable& remap)
{
    // The ID is read while the pointer is certain to be valid; after the wake the pointer itself
    // is not touched.
    const int instanceID = clone != nullptr ? clone->GetInstanceID() : 0;
    AwakeAndActivateClonedObjects(remap);
    return instanceID != 0 ? Object::IDToPointerNoThreadCheck(instanceID) : nullptr;
}
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable remap(TempLabel());
    Object* clone = InstantiateObject(source, position, rotation, remap);
    return CloneAfterAwake(clone, remap);
}

// Differs from InstantiateObject in that nothing is placed: the clone keeps the transform values
// copied from the source.
Object* CloneObject(Object& source)
{
    PROFILER_AUTO(gInstantiateProfile, &source);
    TempRemapTable remap(TempLabel());
    Object* clone = CloneObjectImpl(&source, remap);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    return CloneAfterAwake(clone, remap);
}

void AwakeAndActivateClonedObjects(TempRemapTable& remap)
{
    AwakeFromLoadQueue queue { MemLabelId(kMemTempAllocId) };
    queue.Reserve(remap.size());
    for (size_t i = 0; i < remap.size(); ++i)
    {
        Object* clone = Object::IDToPointer(remap[i].second);
        if (clone == nullptr)
            continue;
        // A clone starts with no hide flags, whatever flags its source has.
        clone->SetHideFlags(0);
        queue.Add(*clone, nullptr, false, -1);
    }
    // Runs after the last clone is queued, so the clones are woken as one group whose data and
    // references are already complete.
    queue.AwakeFromLoad(kAwakeCreatedOrInstantiated);
}

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevel(object, false);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // The object is held by instance ID, not by address, so one destroyed before the delay is over
    // is not reached through a stale pointer. Null is queued as ID 0.
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0), delay, nullptr, 0.0f, nullptr, kDelayedDestroyMode);
}
