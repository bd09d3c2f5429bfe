// The object memory snapshot: the reference walk of the asset collector gives the objects and
// what each refers to; the memory profiler gives the named roots.
#include "Runtime/Profiler/ObjectMemoryProfiler.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/SerializationUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

#include <map>

namespace
{
// Closes the snapshot as its last word. The top bit is set, so the value is negative as an int and
// needs the cast.
const int kSnapshotEnd = (int)0xAFAFAFAF;

// Decides by the path of the file that the instance ID belongs to. Without a persistent manager no
// object counts as built in.
bool IsBuiltinResourceFile(Object* object)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return false;
    const KorvaStr path = manager->GetPathName(object->GetInstanceID());
    return path == "library/korva editor resources" || path == "library/korva default resources";
}

// An entry is four words followed by two strings, with no length of its own, so a reader has to
// take the fields in exactly this order. Each entry of the snapshot goes through here.
void WriteEntry(dynamic_array<int>& out, int instanceID, int size, int referenceCount, int reason, const char* name, const char* kind)
{
    out.push_back(instanceID);
    out.push_back(size);
    out.push_back(referenceCount);
    out.push_back(reason);
    WriteString(out, name);
    WriteString(out, kind);
}
}

// The first test that matches decides, so the order matters: a hidden asset is reported as hidden,
// not as an asset, and a built-in resource as built in even when it is hidden too.
int GetLoadedObjectReason(Object* object)
{
    const bool wrapped = object->GetCachedScriptingObject() != nullptr;
    if (object->IsPersistent() && IsBuiltinResourceFile(object))
        return kLoadedAsBuiltinResource;
    if ((object->GetHideFlags() & kDontSaveHideFlag) != 0)
        return kLoadedAsHiddenObject;
    if (object->IsPersistent())
        return wrapped ? kLoadedAsAssetWithWrapper : kLoadedAsAssetWithoutWrapper;
    const int classID = object->GetClassID();
    if (classID == kGameObjectClassID)
        return kLoadedAsSceneObject;
    // A component counts as a scene object only while it is attached to a game object; a detached
    // one falls through to the created objects. The cast relies on the class test before it.
    if (IsDerivedFrom(classID, kComponentClassID) && static_cast<Korva::Component*>(object)->GetGameObjectPtr() != nullptr)
        return kLoadedAsSceneObject;
    return wrapped ? kLoadedAsCreatedObjectWithWrapper : kLoadedAsCreatedObject;
}

// Writes a short header, the references as positions, the number of entries, then the entries
// themselves: objects, categories, roots and three process figures, followed by the end word.
// Positions refer to the objects' order, so the objects have to be written in the order the walk
// returned them.
void ObjectMemoryProfiler::TakeMemorySnapshot(dynamic_array<int>& out)
{
    std::vector<Object*> objects;
    std::vector<std::string> categories;
    std::vector<int> referenceCounts;
    std::vector<Object*> references;
    CalculateAllObjectReferences(objects, categories, referenceCounts, references);

    dynamic_array<MemoryProfiler::RootAllocationInfo> roots{MemLabelId(kMemProfilerId)};
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->GetRootAllocationInfos(roots);

    typedef std::map<const Object*, int, std::less<const Object*>, stl_allocator<std::pair<const Object* const, int>, kMemProfilerId> > PositionMap;
    PositionMap positions{stl_allocator<std::pair<const Object* const, int>, kMemProfilerId>(MemLabelId(kMemProfilerId))};
    // Turns an object's address into its position in the list, so that each reference below needs
    // only a lookup instead of a search through all objects.
    for (size_t i = 0; i < objects.size(); ++i)
        positions.emplace(objects[i], (int)i);

    out.push_back(1);
    out.push_back(2);
    out.push_back((int)references.size());
    for (const Object* reference : references)
    {
        const auto found = positions.find(reference);
        // A reference to an object outside the list is written as -1, which keeps the number of
        // words equal to the count written before them.
        out.push_back(found != positions.end() ? found->second : -1);
    }

    // The 3 stands for the process figures at the end and has to change along with them. With 100
    // objects, 5 categories and 20 roots the count is 128.
    out.push_back((int)(objects.size() + categories.size() + roots.size() + 3));
    // Runs on from the objects into the categories without a reset, because both share one array
    // of counts: after 100 objects, the first category reads element 100. Where the array is
    // shorter, the count is written as 0.
    size_t countIndex = 0;
    for (Object* object : objects)
    {
        const int referenceCount = countIndex < referenceCounts.size() ? referenceCounts[countIndex] : 0;
        ++countIndex;
        // A script component is known by its script's class, not by its object's name.
        KorvaStr scriptName;
        const char* name = object->GetName();
        if (object->GetClassID() == kMonoBehaviourClassID)
        {
            // The string is declared outside this block because name points into it until
            // WriteEntry has copied the text.
            scriptName = static_cast<MonoBehaviour*>(object)->GetScriptFullClassName();
            name = scriptName.c_str();
        }
        WriteEntry(out, object->GetInstanceID(), (int)object->GetRuntimeMemorySize(), referenceCount,
            GetLoadedObjectReason(object), name, object->GetClassName());
    }
    for (const std::string& category : categories)
    {
        const int referenceCount = countIndex < referenceCounts.size() ? referenceCounts[countIndex] : 0;
        ++countIndex;
        WriteEntry(out, 0, 0, referenceCount, kLoadedAsNotAnObject, category.c_str(), "");
    }
    for (const MemoryProfiler::RootAllocationInfo& root : roots)
        WriteEntry(out, 0, (int)(uint32_t)root.memorySize, 0, kLoadedAsNotAnObject, root.objectName, root.areaName);

    // The heap is queried only when a script domain exists. Otherwise both heap entries are still
    // written, with size 0, so the entry count stays right.
    const bool scriptRuntime = mono_get_root_domain() != nullptr;
    const int64_t usedHeap = scriptRuntime ? scripting_gc_get_used_size() : 0;
    const int64_t heapSize = scriptRuntime ? mono_gc_get_heap_size() : 0;
    WriteEntry(out, 0, (int)((int64_t)systeminfo::GetExecutableSizeMB() * 1048576), 0, kLoadedAsNotAnObject, "", "System.ExecutableAndDlls");
    WriteEntry(out, 0, (int)usedHeap, 0, kLoadedAsNotAnObject, "", "ManagedHeap.UsedSize");
    // Heap size less the used part, so the two heap entries add up to the whole heap: 64 MB with
    // 40 MB in use gives 24 MB here.
    WriteEntry(out, 0, (int)(heapSize - usedHeap), 0, kLoadedAsNotAnObject, "", "ManagedHeap.ReservedUnusedSize");
    out.push_back(kSnapshotEnd);
}
