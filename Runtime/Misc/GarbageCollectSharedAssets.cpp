// The collection of unused assets and the reference report: live objects are listed from the
// registry, roots are chosen and marked, references are followed from a mark stack (fixed code
// for the common scene classes, the script heap's liveness report for script components when
// the heap is searched, a reference-visiting transfer for the rest), unmarked ones die.
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoLiveness.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Finds the loaded objects that nothing reaches any more and deletes them, or lists for a report
// what single objects and root groups refer to directly. Both entry points drive one
// GarbageCollectorState, whose mark stack and lookup tables hold positions in its live-object
// list, not pointers. The order is fixed: list the objects, choose roots (collection only), build
// the lookup, then mark, because choosing roots moves entries and marking by ID needs the lookup.
// Collection drains the stack until nothing new turns up; the report empties it after a single
// step and takes the marks back, so that the next step starts clean.
ProfilerInformation gGarbageCollectAssetsProfile("GarbageCollectAssetsProfile", kProfilerLoading);
ProfilerInformation gFindLiveObjectsProfile("GC.FindLiveObjects", kProfilerLoading);
ProfilerInformation gBuildLiveObjectMapsProfile("GC.BuildLiveObjectMaps", kProfilerLoading);
ProfilerInformation gMarkDependenciesProfile("GC.MarkDependencies", kProfilerLoading);
ProfilerInformation gDeleteUnusedAssetsProfile("GC.DeleteUnusedAssets", kProfilerLoading);
ProfilerInformation gScriptableObjectOnDestroyProfile("ScriptableObject.OnDestroy", kProfilerLoading);

// The class ID and two flags share one 32-bit word: bits 0 to 28 hold the ID, bit 29 the mark, bit
// 30 persistence. An entry with class ID 5 that is persistent and marked holds 5 + 536870912 +
// 1073741824 = 1610612741, and masking gives back 5. Class comparisons must therefore mask first.
const uint32_t kClassIDMask = (1u << 29) - 1;
const uint32_t kMarkedBit = 1u << 29;
const uint32_t kPersistentBit = 1u << 30;
// Flags of the reference visit: reporting mode over every reference, script fields included.
const int32_t kGarbageCollectTransferFlags = 0x2002000;

// Persistence and class are read once while listing and kept in bits, so later passes needn't ask
// the object again; only the mark bit changes afterwards.
struct LiveObject
{
    Object* object;
    uint32_t bits;
};

// Objects of these classes are kept when reached but their references are never followed: a
// texture or mesh refers to nothing that matters, and a bundle, the resource manager or preload
// data must not keep every asset they list alive.
bool IsLeafClass(int classID)
{
    switch (classID)
    {
    case 27: case 28: case 43: case 78: case 84: case 89: case 94: case 115: case 117: case 142: case 147: case 149: case 150: case 158:
        return true;
    default:
        return false;
    }
}

class GarbageCollectorState;

// Turns the transfer's reference visit into marking: the transfer calls it with the instance ID of
// a reference it meets, and the call goes on to the owning state.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState* state) : m_State(state) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override;

private:
    GarbageCollectorState* m_State;
};

// Working state of one run. m_Functor and the liveness callback both hold a pointer to this
// object, so it has to stay at one address while they are in use; a copy would go on marking into
// the original.
class GarbageCollectorState
{
public:
    GarbageCollectorState(bool searchScriptHeap, bool pushEverything)
        : m_DirectTable(kMemGarbageCollector)
        , m_LiveObjects(kMemGarbageCollector)
        , m_MarkStack(kMemGarbageCollector)
        , m_SearchScriptHeap(searchScriptHeap)
        , m_PushEverything(pushEverything)
        , m_Liveness(nullptr)
        , m_Transfer(kGarbageCollectTransferFlags, false)
        , m_Functor(this)
    {
        // dense_hash_map needs its empty key set before the first insert. -1 and -2 are reserved
        // from then on and can't be stored as instance IDs.
        m_Map.set_empty_key(-1);
        m_Map.set_deleted_key(-2);
        m_Transfer.SetGenerateIDFunctor(&m_Functor);
    }

    // Takes a snapshot of the registry. Objects registered after this are not in the list, so they
    // can be neither marked nor deleted by this run.
    void FindLiveObjects()
    {
        m_LiveObjects.reserve(Object::ms_IDToPointer->size());
        for (InstanceIdToObjectPtrHashMap::const_iterator it = Object::ms_IDToPointer->begin(); it != Object::ms_IDToPointer->end(); ++it)
        {
            Object* object = it->second;
            if (object == nullptr)
                continue;
            uint32_t bits = (uint32_t)object->GetClassID() & kClassIDMask;
            if (object->IsPersistent())
                bits |= kPersistentBit;
            m_LiveObjects.push_back(LiveObject { object, bits });
        }
        // An index is pushed only when its mark bit goes from clear to set, so the stack never
        // holds more entries than the list and needn't grow while marking.
        m_MarkStack.reserve(m_LiveObjects.size());
    }

    // Marks the objects that live without being referenced and drops non-persistent game objects
    // and transforms from the list. Dropped ones can't be found by ID, so references to them end
    // there and they are never deleted. This has to run before BuildLiveObjectMaps, since it
    // changes positions.
    void ChooseRoots()
    {
        size_t i = 0;
        while (i < m_LiveObjects.size())
        {
            LiveObject& entry = m_LiveObjects[i];
            const int classID = (int)(entry.bits & kClassIDMask);
            const bool persistent = (entry.bits & kPersistentBit) != 0;
            const bool dontSave = (entry.object->GetHideFlags() & kDontSaveHideFlag) != 0;
            if (!persistent && (classID == kGameObjectClassID || classID == kTransformClassID))
            {
                // Scene hierarchies are never candidates; their components keep them reached.
                entry = m_LiveObjects.back();
                // The last entry now sits at i, so i is not advanced and that entry is examined
                // next. Indices already pushed on the mark stack are all below i and keep their
                // meaning.
                m_LiveObjects.pop_back();
                continue;
            }
            // A non-persistent script component is a root only when it has a game object or a
            // don't-save flag; one without either must be reached by a reference to survive.
            // Persistent objects, components included, are roots only as asset bundles or through
            // the flag.
            bool root;
            if (!persistent && classID == kMonoBehaviourClassID)
                root = static_cast<MonoBehaviour*>(entry.object)->GetGameObjectPtr() != nullptr || dontSave;
            else if (!persistent)
                root = IsDerivedFrom(classID, kComponentClassID) || classID == kAssetBundleClassID || dontSave;
            else
                root = classID == kAssetBundleClassID || dontSave;
            if (root)
                MarkIndex((int)i);
            ++i;
        }
    }

    // Candidates: every entry not yet marked; with mapAll every entry (the reference report).
    void BuildLiveObjectMaps(bool mapAll)
    {
        // The direct table has to end up empty unless it is rebuilt below, because FindIndex takes
        // a non-empty table as the sign that positive IDs are in it.
        m_Map.clear();
        m_DirectTable.clear_dealloc();
        int largestPositive = 0;
        for (const LiveObject& entry : m_LiveObjects)
        {
            if (mapAll || (entry.bits & kMarkedBit) == 0)
                largestPositive = std::max(largestPositive, entry.object->GetInstanceID());
        }
        // Small positive IDs get a plain array instead of hashing. If the largest is 500 and
        // within the limit, the table has 501 slots, all -1 until filled, and slot 500 holds that
        // object's list position. Negative IDs go to the hash map in either case.
        const bool directTable = largestPositive > 0 && largestPositive <= kGarbageCollectorDirectTableLimit;
        if (directTable)
            m_DirectTable.resize_initialized((size_t)largestPositive + 1, -1);
        for (size_t i = 0; i < m_LiveObjects.size(); ++i)
        {
            const LiveObject& entry = m_LiveObjects[i];
            // Roots are already marked and on the stack, so leaving them out loses nothing: a
            // later reference to one finds no index and Mark does nothing.
            if (!mapAll && (entry.bits & kMarkedBit) != 0)
                continue;
            const int instanceID = entry.object->GetInstanceID();
            if (instanceID > 0 && directTable)
                m_DirectTable[(size_t)instanceID] = (int)i;
            else
                m_Map[instanceID] = (int)i;
        }
    }

    // Returns the list position for an instance ID, or -1 for the null reference 0 and for objects
    // that are not in the lookup. It never loads anything. A positive ID past the end of the
    // direct table is simply not a candidate.
    int FindIndex(int instanceID) const
    {
        if (instanceID == 0)
            return -1;
        if (instanceID > 0 && !m_DirectTable.empty())
            return (size_t)instanceID < m_DirectTable.size() ? m_DirectTable[(size_t)instanceID] : -1;
        google::dense_hash_map<int, int, InstanceIDHashFunctor>::const_iterator found = m_Map.find(instanceID);
        return found != m_Map.end() ? found->second : -1;
    }

    // Setting the bit before pushing means an object is queued at most once per run or report
    // step, which is what ends cycles such as parent and child transforms naming each other.
    void MarkIndex(int index)
    {
        LiveObject& entry = m_LiveObjects[(size_t)index];
        if ((entry.bits & kMarkedBit) != 0)
            return;
        entry.bits |= kMarkedBit;
        // Leaf objects are marked but not queued in a collection. The report queues them as well,
        // because there the stack itself is the list of what was reached.
        if (m_PushEverything || !IsLeafClass((int)(entry.bits & kClassIDMask)))
            m_MarkStack.push_back(index);
    }

    void Mark(int instanceID)
    {
        const int index = FindIndex(instanceID);
        if (index >= 0)
            MarkIndex(index);
    }

    void Mark(const Object* object)
    {
        if (object != nullptr)
            Mark(object->GetInstanceID());
    }

    void MarkManagers()
    {
        const ManagerContext& context = GetManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            Mark(context.m_Managers[slot]);
    }

    // Called by the script heap walk with batches of script objects; userData is the state given
    // to BeginLiveness. The objects are mapped to their native instance IDs and marked like other
    // references.
    static void LivenessReport(MonoObject** objects, int count, void* userData)
    {
        GarbageCollectorState* state = static_cast<GarbageCollectorState*>(userData);
        for (int i = 0; i < count; ++i)
            state->Mark(Scripting::GetInstanceIDFromScriptingWrapper(objects[i]));
    }

    // Opens a script heap walk filtered to the scripting class of the engine's base object, or
    // with a null filter when there is no scripting manager. Pair it with EndLiveness.
    void BeginLiveness()
    {
        ScriptingManager* scripting = GetScriptingManagerPtr();
        MonoClass* filter = scripting != nullptr ? scripting->ClassIDToScriptingClass(kObjectClassID) : nullptr;
        m_Liveness = mono_korva_liveness_calculation_begin(filter, (int)m_LiveObjects.size(), &LivenessReport, this);
    }

    // Does nothing when no walk is open, so a collection without the script heap can call it too.
    // Clearing the pointer also sends later script components down the plain transfer path in
    // MarkDependencies.
    void EndLiveness()
    {
        if (m_Liveness != nullptr)
            mono_korva_liveness_calculation_end(m_Liveness);
        m_Liveness = nullptr;
    }

    void MarkFromScriptStatics()
    {
        if (m_Liveness != nullptr)
            mono_korva_liveness_calculation_from_statics(m_Liveness);
    }

    // Marks what one object refers to directly; whatever is new lands on the stack for MarkAll. It
    // never calls itself, so long reference chains don't deepen the call stack.
    void MarkDependencies(int index)
    {
        Object* object = m_LiveObjects[(size_t)index].object;
        const int classID = (int)(m_LiveObjects[(size_t)index].bits & kClassIDMask);
        if (classID == kGameObjectClassID)
        {
            Korva::GameObject& gameObject = *static_cast<Korva::GameObject*>(object);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                Mark(gameObject.GetComponentPtrAtIndex(i));
        }
        else if (classID == kTransformClassID)
        {
            Transform& transform = *static_cast<Transform*>(object);
            Mark(transform.GetGameObjectPtr());
            for (int i = 0; i < transform.GetChildrenCount(); ++i)
                Mark(transform.GetChild(i));
            // Marking the parent as well as the children keeps a hierarchy whole: reaching one
            // child of a prefab brings in its root, and from there the siblings.
            Mark(transform.GetParent());
        }
        else if (classID == kMonoBehaviourClassID && m_SearchScriptHeap && m_Liveness != nullptr)
        {
            // Everything the script object and its running coroutines reach, through public,
            // private or static fields and collections alike, comes from the script heap. The
            // references that native-backed values keep on the engine side (a style's background
            // texture and font) are not on the script heap: the serialized walk reports those.
            MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
            Mark(behaviour.GetGameObjectPtr());
            Mark(behaviour.GetScript().GetInstanceID());
            object->VirtualRedirectTransfer(m_Transfer);
            if (MonoObject* scriptObject = behaviour.GetInstance())
                mono_korva_liveness_calculation_from_root(scriptObject, m_Liveness);
            // A running coroutine's locals live in its enumerator and may hold the only reference
            // to an asset, so enumerators are walked as roots of their own.
            const CoroutineList& coroutines = behaviour.GetActiveCoroutines();
            for (const ListNode<Coroutine>* node = coroutines.begin(); node != coroutines.end(); node = node->GetNext())
            {
                const Coroutine* coroutine = node->GetData();
                if (coroutine != nullptr && coroutine->m_CoroutineEnumerator != nullptr)
                    mono_korva_liveness_calculation_from_root(coroutine->m_CoroutineEnumerator, m_Liveness);
            }
        }
        else
        {
            object->VirtualRedirectTransfer(m_Transfer);
        }
    }

    void MarkAll()
    {
        while (!m_MarkStack.empty())
        {
            // The index is copied and popped before its references are followed, since that step
            // pushes onto the same stack.
            const int index = m_MarkStack.back();
            m_MarkStack.pop_back();
            MarkDependencies(index);
        }
    }

    google::dense_hash_map<int, int, InstanceIDHashFunctor> m_Map { 32 };
    dynamic_array<int> m_DirectTable;
    dynamic_array<LiveObject> m_LiveObjects;
    dynamic_array<int> m_MarkStack;
    bool m_SearchScriptHeap;
    bool m_PushEverything;
    MonoLivenessState* m_Liveness;
    RemapPPtrTransfer m_Transfer;
    GenericSlowGarbageCollector m_Functor;
};

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags)
{
    m_State->Mark(oldInstanceID);
    // Handing back the same ID leaves the visited reference as it was; the visit is only for its
    // side effect of marking.
    return oldInstanceID;
}

double Milliseconds(double start, double end)
{
    return (end - start) * 1000.0;
}

int CountLoadedObjects()
{
    return (int)Object::ms_IDToPointer->size();
}
}

void GarbageCollectSharedAssets(bool includeScriptHeap)
{
    PROFILER_AUTO(gGarbageCollectAssetsProfile, nullptr);
    const double start = GetTimeSinceStartup();
    printf_console("System memory in use before: %s.\n", FormatBytes((int64_t)GetMemoryManager().GetTotalAllocatedMemory()).c_str());
    const int loadedBefore = CountLoadedObjects();

    GarbageCollectorState state(includeScriptHeap, false);
    {
        PROFILER_AUTO(gFindLiveObjectsProfile, nullptr);
        state.FindLiveObjects();
        state.ChooseRoots();
    }
    const double foundLive = GetTimeSinceStartup();
    {
        PROFILER_AUTO(gBuildLiveObjectMapsProfile, nullptr);
        state.BuildLiveObjectMaps(false);
    }
    const double builtMaps = GetTimeSinceStartup();
    // Managers are in the list like other objects, so they would be deleted if they were not
    // marked here. The lookup must exist by now.
    state.MarkManagers();
    {
        PROFILER_AUTO(gMarkDependenciesProfile, nullptr);
        if (includeScriptHeap)
        {
            state.BeginLiveness();
            state.MarkFromScriptStatics();
        }
        state.MarkAll();
        // The walk stays open until the stack is empty, because script components popped along the
        // way use it.
        state.EndLiveness();
    }
    const double marked = GetTimeSinceStartup();

    // Marking should only look at objects that are already loaded, so the count must be the same
    // as at the start. A difference is reported, and deletion still goes ahead.
    if (CountLoadedObjects() != loadedBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    {
        PROFILER_AUTO(gDeleteUnusedAssetsProfile, nullptr);
        // IDs are kept instead of pointers because the callbacks below run before the deletion;
        // looking an ID up again skips an object that has gone in the meantime.
        dynamic_array<int32_t> unused(kMemGarbageCollector);
        for (const LiveObject& entry : state.m_LiveObjects)
        {
            if ((entry.bits & kMarkedBit) == 0)
                unused.push_back(entry.object->GetInstanceID());
        }
        // Scriptable objects hear that they go before any of the batch is gone.
        for (int32_t instanceID : unused)
        {
            Object* object = Object::IDToPointerNoThreadCheck(instanceID);
            if (object != nullptr && object->GetClassID() == kMonoBehaviourClassID)
            {
                PROFILER_AUTO(gScriptableObjectOnDestroyProfile, object);
                static_cast<MonoBehaviour*>(object)->WillUnloadScriptableObject();
            }
        }
        BatchDeleteObjectInternal(unused.data(), (int)unused.size());
    }
    const double deleted = GetTimeSinceStartup();

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->UnloadNonDirtyStreams();
    const double end = GetTimeSinceStartup();

    const int loadedAfter = CountLoadedObjects();
    printf_console("System memory in use after: %s.\n", FormatBytes((int64_t)GetMemoryManager().GetTotalAllocatedMemory()).c_str());
    // The number is the drop in registered objects, not the size of the unused list: 1200 before
    // and 950 after prints 250.
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", loadedBefore - loadedAfter, loadedAfter);
    // The four phases end at the deletion, so the total is larger than their sum by the time spent
    // unloading streams.
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
        Milliseconds(start, end), Milliseconds(start, foundLive), Milliseconds(foundLive, builtMaps), Milliseconds(builtMaps, marked), Milliseconds(marked, deleted));
}

// Fills flat lists for the report. referenceCounts gets one number per entry of allObjects in the
// same order, then one per root group name, and references holds the runs end to end. Counts 2, 0,
// 1 mean that the first object owns references[0] and [1], the second none, the third
// references[2]. Only allObjects is cleared here; the other lists are appended to. ChooseRoots is
// not called, so scene objects stay in the list and nothing starts out marked.
void CalculateAllObjectReferences(std::vector<Object*>& allObjects, std::vector<std::string>& rootGroupNames, std::vector<int>& referenceCounts, std::vector<Object*>& references)
{
    GarbageCollectorState state(true, true);
    state.FindLiveObjects();
    state.BuildLiveObjectMaps(true);
    allObjects.clear();
    for (const LiveObject& entry : state.m_LiveObjects)
        allObjects.push_back(entry.object);

    // What is on the stack after one step is exactly what that step reached.
    auto takeStack = [&]() {
        referenceCounts.push_back((int)state.m_MarkStack.size());
        for (int index : state.m_MarkStack)
        {
            references.push_back(state.m_LiveObjects[(size_t)index].object);
            // With everything pushed, the stack names exactly the objects this step marked, so
            // clearing their bits resets the state without a pass over the whole list.
            state.m_LiveObjects[(size_t)index].bits &= ~kMarkedBit;
        }
        state.m_MarkStack.clear();
    };

    for (size_t i = 0; i < state.m_LiveObjects.size(); ++i)
    {
        LiveObject& entry = state.m_LiveObjects[i];
        if (!IsLeafClass((int)(entry.bits & kClassIDMask)))
        {
            // Marking the object itself first keeps a self-reference out of its own result. It is
            // not on the stack, so takeStack won't clear the bit and it is cleared by hand below.
            entry.bits |= kMarkedBit;
            const bool script = (entry.bits & kClassIDMask) == (uint32_t)kMonoBehaviourClassID;
            // Each script component gets its own heap walk, opened and closed around its step,
            // where a collection shares one walk across the whole marking.
            if (script)
                state.BeginLiveness();
            state.MarkDependencies((int)i);
            if (script)
                state.EndLiveness();
            entry.bits &= ~kMarkedBit;
        }
        // Runs for leaf objects too and records a count of 0, which keeps the counts lined up with
        // allObjects.
        takeStack();
    }

    rootGroupNames.push_back("ManagedStaticReferences");
    state.BeginLiveness();
    state.MarkFromScriptStatics();
    state.EndLiveness();
    takeStack();

    rootGroupNames.push_back("Managers");
    state.MarkManagers();
    takeStack();

    rootGroupNames.push_back("Selection");
    takeStack();

    rootGroupNames.push_back("Scene Object");
    for (size_t i = 0; i < state.m_LiveObjects.size(); ++i)
    {
        const LiveObject& entry = state.m_LiveObjects[i];
        const int classID = (int)(entry.bits & kClassIDMask);
        if ((entry.bits & kPersistentBit) != 0)
            continue;
        // A script object without a game object is no scene object, although its class may derive
        // from component, so scripts are judged by their game object and not by class.
        if (classID == kMonoBehaviourClassID ? static_cast<MonoBehaviour*>(entry.object)->GetGameObjectPtr() != nullptr
                                             : (classID == kGameObjectClassID || IsDerivedFrom(classID, kComponentClassID)))
            state.MarkIndex((int)i);
    }
    takeStack();

    rootGroupNames.push_back("HideAndDontSave, Manager or AssetBundle");
    for (size_t i = 0; i < state.m_LiveObjects.size(); ++i)
    {
        const LiveObject& entry = state.m_LiveObjects[i];
        // Persistent objects count here as well. Marks were cleared after the previous group, so
        // an object with the flag can appear both here and under the scene objects.
        if ((entry.bits & kClassIDMask) == (uint32_t)kAssetBundleClassID || (entry.object->GetHideFlags() & kDontSaveHideFlag) != 0)
            state.MarkIndex((int)i);
    }
    takeStack();

    rootGroupNames.push_back("Asset has been edited and not yet saved to disk");
    takeStack();
}
