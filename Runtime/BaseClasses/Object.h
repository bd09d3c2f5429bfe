// Object: the base of every engine class (assets, components, game objects, managers), the
// process-wide class registry (class IDs, names, super classes, factories, the derived-from
// matrix) and the object registry that maps instance IDs to live objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

template<typename T, size_t Align> class dynamic_array;
class InstanceIdToObjectPtrHashMap;

class Object
{
public:
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);

    // One record per registered class; records never move once registered.
    struct RTTI
    {
        RTTI* base;
        FactoryFunction* factory;
        int classID;
        const char* className;
        int size;
        bool isAbstract;
    };

    Object(MemLabelId label, ObjectCreationMode mode);
    virtual ~Object();

    // Classes that own device resources release them here and answer true.
    virtual bool MainThreadCleanup();
    virtual void AwakeFromLoad(AwakeFromLoadMode mode);
    // Runs on the loading thread right after the object's data was read.
    virtual void AwakeFromLoadThreaded();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void SmartReset();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool ShouldIgnoreInGarbageDependencyTracking();
    virtual void SetHideFlags(int flags);
    virtual size_t GetRuntimeMemorySize() const;
protected:
    virtual int GetClassIDVirtualInternal() const;
public:
    virtual bool GetNeedsPerObjectTypeTree() const;

    // Object stores no fields: for every transfer function it writes and reads nothing.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer);
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer);
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer);
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer);
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer);
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer);
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer);

    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

    typedef Object Super;
    static constexpr int GetClassIDStatic() { return kObjectClassID; }
    static constexpr const char* GetClassStringStatic() { return "Object"; }

    int GetInstanceID() const { return m_InstanceID; }
    // The class ID cached in the flag word when the instance ID was assigned or registered.
    int GetClassID() const { return (int)(m_ObjectFlags >> kClassIDShift); }
    const char* GetClassName() const;
    MemLabelId GetMemoryLabel() const;

    int GetHideFlags() const { return (int)((m_ObjectFlags >> kHideFlagsShift) & 0xF); }
    bool IsPersistent() const { return (m_ObjectFlags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    // Scratch bit for algorithms that walk objects; they clear it again when done.
    bool GetTemporaryFlag() const { return (m_ObjectFlags & kTemporaryBit) != 0; }
    void SetTemporaryFlag(bool value) { m_ObjectFlags = value ? (m_ObjectFlags | kTemporaryBit) : (m_ObjectFlags & ~kTemporaryBit); }

    // Event lists, main thread only; the newest listener is called first.
    void AddEvent(EventCallback* callback, void* userData);
    void RemoveEvent(EventCallback* callback, void* userData);
    bool HasEvent(EventCallback* callback, const void* userData) const;
    void InvokeEvent(int eventCode);

    // The object's script wrapper, kept alive by a strong handle. Null releases the cached one:
    // its native pointer is cleared and the handle freed; the destructor does the same.
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper);

    // Class registry: filled once at engine start, read-only (and safe on any thread) afterwards.
    static void RegisterClass();
    static void RegisterClass(int classID, int superClassID, const char* name, int size, FactoryFunction* factory, bool isAbstract);
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();
    static RTTI* ClassIDToRTTI(int classID);
    static int GetSuperClassID(int classID);
    static const char* ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassIDCaseInsensitive(const char* name);
    static void FindAllDerivedClasses(int classID, dynamic_array<int, alignof(int)>& output, bool onlyNonAbstract);
    static void CalculateCachedClassID(Object* object);

    // Object registry (instance IDs). The map changes only under the object-creation lock.
    static Object* Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);
    // When the run-time IDs are used up the object keeps the ID 0 and is not registered (logged).
    static Object* AllocateAndAssignInstanceID(Object* object);
    static Object* AllocateAndAssignInstanceIDNoLock(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Room in the map for count more objects, so that registering a batch rebuilds the map at
    // most once instead of at every doubling. The caller holds the object-creation lock.
    static void ReserveInstanceIDsNoLock(size_t count);
    // An ID that already names another object is refused (logged): the live object stays.
    static bool InsertObjectInMap(Object* object);
    // The counter the run-time IDs are taken from (the next ID is the counter minus 2).
    static int GetRuntimeInstanceIDCounter();
    static void SetRuntimeInstanceIDCounter(int counter);
    // The registered object or null. Safe on every thread: off the main thread, and on it while
    // another thread changes the map, the lookup takes the object-creation lock.
    static Object* IDToPointerNoThreadCheck(int instanceID);
    static Object* IDToPointerThreadSafe(int instanceID);
    // The dereference of references: the registered object, else loaded from its file.
    static Object* IDToPointer(int instanceID);
    // The live entries of the instance-ID map.
    static int GetLiveObjectCount();
    static void DoneLoadingManagers();
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    static int FindObjectsOfType(int classID, dynamic_array<Object*, alignof(Object*)>* output, bool sorted);
    static int FindAllDerivedObjects(int classID, dynamic_array<int, alignof(int)>* output, bool sorted);
    static void RegisterDestroyedCallback(void (*callback)(int instanceID));
    // Creates (and frees) the instance-ID map; a new map starts the run-time IDs afresh.
    static void StaticInitialize();
    static void StaticDestroy();

    static InstanceIdToObjectPtrHashMap* ms_IDToPointer;
    static int ms_MaxClassID;
    static uint32_t* ms_IsDerivedFromBitMap;

private:
    enum
    {
        kMemLabelMask = 0x1FFF,
        kProfilerHeaderBit = 1u << 13,
        kTemporaryBit = 1u << 14,
        kHideFlagsShift = 15,
        kPersistentBit = 1u << 19,
        kClassIDShift = 20
    };

    friend void delete_object_internal_step1(Object* object);

    int32_t m_InstanceID;
    uint32_t m_ObjectFlags;
    EventEntry* m_EventList;
    uint32_t m_ScriptingHandle;
    ScriptingObjectPtr m_CachedScriptingObject;
};

// One bit of the derived-from matrix; IDs outside the matrix (stored data holds up to 4095) are
// derived from nothing.
inline bool IsDerivedFrom(int derivedClassID, int baseClassID)
{
    const unsigned bound = (unsigned)Object::ms_MaxClassID;
    if ((unsigned)derivedClassID >= bound || (unsigned)baseClassID >= bound)
        return false;
    const unsigned index = (unsigned)derivedClassID * bound + (unsigned)baseClassID;
    return ((Object::ms_IsDerivedFromBitMap[index >> 5] >> (index & 31)) & 1) != 0;
}

// Whether the object is of class T or derives from it: the test that comes before any cast of
// an object found by an ID from data.
template<class Target>
bool IsObjectOfClass(const Object& object)
{
    const int classID = Target::GetClassIDStatic();
    return classID == kObjectClassID || object.GetClassID() == classID || IsDerivedFrom(object.GetClassID(), classID);
}

// The object as T when it is of that class, else null.
template<class Target>
Target* ClassTestedCast(Object* object)
{
    return object != nullptr && IsObjectOfClass<Target>(*object) ? static_cast<Target*>(object) : nullptr;
}

// The object of that ID when it is of class T or derives from it; it may be loaded for the test.
template<class TargetPointer>
TargetPointer dynamic_instanceID_cast(int instanceID)
{
    typedef typename std::remove_cv<typename std::remove_pointer<TargetPointer>::type>::type Target;
    if (instanceID == 0)
        return nullptr;
    return ClassTestedCast<Target>(Object::IDToPointer(instanceID));
}

// What an object's script wrapper needs of the script runtime, which installs it at start-up: a
// strong handle that keeps the wrapper alive, the handle's release, and clearing the native
// pointer the wrapper caches. Without it (the object layer's own programs) no object has a wrapper.
struct ScriptingWrapperHooks
{
    uint32_t (*newStrongHandle)(ScriptingObjectPtr wrapper);
    void (*freeHandle)(uint32_t handle);
    void (*clearCachedPtr)(ScriptingObjectPtr wrapper);
};
void SetScriptingWrapperHooks(const ScriptingWrapperHooks* hooks);

// Logs that a stored reference names an object of another class than the one it is declared for.
void ReportReferenceOfAnotherClass(int instanceID, const Object& object, int expectedClassID);

// Process-wide registry functions (see Object's statics above for lookups).
void LockObjectCreation();
void UnlockObjectCreation();
Object* ReadObjectFromPersistentManager(int instanceID);
Object* InstanceIDToObjectThreadSafe(int instanceID);
bool IsObjectAvailable(int instanceID);

// Deletion in two steps: step 1 makes the object unfindable (ID 0, listeners told), step 2 runs
// its destructor and frees it. Callers hold the object-creation lock.
void delete_object_internal_step1(Object* object);
void delete_object_internal_step2(Object* object);
void delete_object_internal(Object* object);
void DestroySingleObject(Object* object);
void UnloadObject(Object* object);
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID);

// While set, destroying a component immediately is refused (script callbacks in the physics step).
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();
