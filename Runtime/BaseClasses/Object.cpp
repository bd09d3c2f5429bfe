// Object's own state (flag word, memory label, event list) and the class registry: the records
// by class ID and by name, the class callback table and the derived-from bit matrix.
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

namespace
{
// Orders names by their text. With the default comparison the map would order pointers by address,
// and a caller's own copy of a name would not be found.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// The callbacks of one class, any of which may be null. An entry's position in the table is its
// class ID.
struct RegisterClassCallbackStruct
{
    ClassCallback* registerClass;
    ClassCallback* initializeClass;
    ClassCallback* postInitializeClass;
    ClassCallback* cleanupClass;
};

typedef std::map<int, Object::RTTI, std::less<int>, stl_allocator<std::pair<const int, Object::RTTI>, kMemPermanentId> > RTTIMap;
// The keys are not copies: they point to the className strings of the records, which must stay
// allocated for as long as names are looked up here.
typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemBaseObjectId> > StringToClassIDMap;
typedef dynamic_array<uint32_t, alignof(uint32_t)> BitWords;
typedef dynamic_array<RegisterClassCallbackStruct, alignof(RegisterClassCallbackStruct)> ClassCallbackTable;

// Also tells whether the registry exists: registration and look-ups do nothing or answer null
// while it is null.
RTTIMap* gRTTIByClassID = nullptr;
// The same records by class ID, for the look-up every produced object makes; map nodes never
// move, so the pointers stay valid until the map is destroyed.
Object::RTTI* gRTTIIndex[kClassIDBound] = {};
StringToClassIDMap* gStringToClassID = nullptr;
BitWords* gRegisteredClassBits = nullptr;
// One row per derived class and one column per base: the bit for a pair is derived * kClassIDBound
// + base.
BitWords* gIsDerivedFromBits = nullptr;
// Made by the first RegisterInitializeClassCallback and not by StaticInitialize, so callbacks can
// be recorded before the registry exists.
ClassCallbackTable* gClassCallbacks = nullptr;
// Constant initialisation means that no start-up code of this variable can run late and overwrite
// hooks already installed.
constinit const ScriptingWrapperHooks* gScriptingWrapperHooks = nullptr;

MemLabelId BaseObjectLabel() { return MemLabelId(kMemBaseObjectId); }

// Index 37 is bit 5 of word 1 (37 >> 5 and 37 & 31). The index is not checked, so the array must
// already have its full size.
void SetBit(BitWords& words, unsigned index, bool value)
{
    if (value)
        words[index >> 5] |= 1u << (index & 31);
    else
        words[index >> 5] &= ~(1u << (index & 31));
}

bool AnyCallback(const RegisterClassCallbackStruct& entry)
{
    return entry.registerClass != nullptr || entry.initializeClass != nullptr || entry.postInitializeClass != nullptr || entry.cleanupClass != nullptr;
}

char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (ToLowerASCII(*a) != ToLowerASCII(*b))
            return false;
    // The loop stops at the first terminator, so the strings are equal only if both ended there.
    // "Mesh" against "MeshFilter" compares the terminator with 'F' and fails.
    return *a == *b;
}

struct BaseObjectManagerLifetime
{
    BaseObjectManagerLifetime() { BaseObjectManager::StaticInitialize(); }
    ~BaseObjectManagerLifetime() { BaseObjectManager::StaticDestroy(); }
};
// The registry exists from static initialisation to process end.
BaseObjectManagerLifetime s_BaseObjectManagerLifetime;
}

// While the bound is 0, IsDerivedFrom answers false for every pair and never reads the null matrix
// pointer.
int Object::ms_MaxClassID = 0;
uint32_t* Object::ms_IsDerivedFromBitMap = nullptr;

// ---- base-object manager -------------------------------------------------------------------

void BaseObjectManager::StaticInitialize()
{
    // A repeated call keeps the existing records.
    if (gRTTIByClassID != nullptr)
        return;
    gRTTIByClassID = KORVA_NEW(RTTIMap, BaseObjectLabel())();
    gStringToClassID = KORVA_NEW(StringToClassIDMap, BaseObjectLabel())();
    gRegisteredClassBits = KORVA_NEW(BitWords, BaseObjectLabel())(BaseObjectLabel());
    gIsDerivedFromBits = KORVA_NEW(BitWords, BaseObjectLabel())(BaseObjectLabel());
    Object::StaticInitialize();
}

void BaseObjectManager::StaticDestroy()
{
    Object::StaticDestroy();
    if (gRTTIByClassID != nullptr)
    {
        // The names were allocated by RegisterClass and are reachable only through the records, so
        // they are freed before the map goes. From here on the keys of gStringToClassID dangle;
        // destroying that map compares no keys.
        for (RTTIMap::iterator it = gRTTIByClassID->begin(); it != gRTTIByClassID->end(); ++it)
            KORVA_FREE(MemLabelId(kMemPermanentId), (void*)it->second.className);
    }
    KORVA_DELETE(gRTTIByClassID, BaseObjectLabel());
    // The index pointed into the nodes of the map just destroyed.
    std::fill(std::begin(gRTTIIndex), std::end(gRTTIIndex), nullptr);
    KORVA_DELETE(gStringToClassID, BaseObjectLabel());
    KORVA_DELETE(gRegisteredClassBits, BaseObjectLabel());
    KORVA_DELETE(gIsDerivedFromBits, BaseObjectLabel());
    KORVA_DELETE(gClassCallbacks, MemLabelId(kMemPermanentId));
    Object::ms_MaxClassID = 0;
    Object::ms_IsDerivedFromBitMap = nullptr;
}

// ---- the object itself ---------------------------------------------------------------------

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0)
    , m_ObjectFlags((uint32_t)label.label & kMemLabelMask)
    , m_EventList(nullptr)
    , m_ScriptingHandle(0)
    , m_CachedScriptingObject(nullptr)
{
}

// Runs for every object. One without a wrapper returns at the first comparison in
// SetCachedScriptingObject.
Object::~Object()
{
    SetCachedScriptingObject(nullptr);
}

// Keeps the pointer and copies nothing, so the structure must outlive every object that has a
// wrapper.
void SetScriptingWrapperHooks(const ScriptingWrapperHooks* hooks)
{
    gScriptingWrapperHooks = hooks;
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    // Setting the same wrapper again must not release its handle. This also covers null on an
    // object that has no wrapper.
    if (wrapper == m_CachedScriptingObject)
        return;
    // Wrappers exist only where the script runtime runs, which installed the hooks.
    const ScriptingWrapperHooks* hooks = gScriptingWrapperHooks;
    if (hooks == nullptr)
        return;
    // A replaced wrapper is released first, so that its handle is not lost.
    if (m_CachedScriptingObject != nullptr)
    {
        // The native pointer is cleared while the strong handle still keeps the wrapper alive;
        // once the handle is freed the wrapper may be collected.
        hooks->clearCachedPtr(m_CachedScriptingObject);
        hooks->freeHandle(m_ScriptingHandle);
        m_ScriptingHandle = 0;
        m_CachedScriptingObject = nullptr;
    }
    if (wrapper != nullptr)
    {
        m_ScriptingHandle = hooks->newStrongHandle(wrapper);
        m_CachedScriptingObject = wrapper;
    }
}

bool Object::MainThreadCleanup() { return false; }
void Object::AwakeFromLoad(AwakeFromLoadMode) {}
void Object::AwakeFromLoadThreaded() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::SmartReset() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
bool Object::ShouldIgnoreInGarbageDependencyTracking() { return false; }
int Object::GetClassIDVirtualInternal() const { return kObjectClassID; }
bool Object::GetNeedsPerObjectTypeTree() const { return false; }

// Without an active memory profiler no memory is charged to objects.
size_t Object::GetRuntimeMemorySize() const { return 0; }

// The flags occupy bits 15 to 18, and the mask keeps larger values out of the persistent bit above
// them. Flag 4, for example, is stored as 0x20000.
void Object::SetHideFlags(int flags)
{
    m_ObjectFlags = (m_ObjectFlags & ~(0xFu << kHideFlagsShift)) | (((uint32_t)flags & 0xF) << kHideFlagsShift);
}

void Object::VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
void Object::VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
void Object::VirtualRedirectTransfer(RemapPPtrTransfer&) {}
void Object::VirtualRedirectTransfer(ProxyTransfer&) {}
void Object::VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
void Object::VirtualRedirectTransfer(SafeBinaryRead&) {}
void Object::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

// Uses the class ID cached in the flag word, so the answer is right only after
// CalculateCachedClassID has run for the object.
const char* Object::GetClassName() const { return ClassIDToString(GetClassID()); }

MemLabelId Object::GetMemoryLabel() const
{
    // Bit 13 is only set when the label's allocator keeps a profiler header for the object; no
    // allocator does so yet, so the label carries no root.
    return MemLabelId((MemLabelIdentifier)(m_ObjectFlags & kMemLabelMask));
}

void Object::SetIsPersistent(bool persistent)
{
    // Must come before the flag changes, because IsPersistent() supplies the old state here.
    profiler_change_persistancy(m_InstanceID, IsPersistent(), persistent);
    m_ObjectFlags = persistent ? (m_ObjectFlags | kPersistentBit) : (m_ObjectFlags & ~kPersistentBit);
}

// Replaces the upper 12 bits and keeps the lower 20. The object must be fully constructed: during
// Object's constructor the virtual call would still answer Object's own class ID.
void Object::CalculateCachedClassID(Object* object)
{
    object->m_ObjectFlags = (object->m_ObjectFlags & ((1u << kClassIDShift) - 1)) | ((uint32_t)object->GetClassIDVirtualInternal() << kClassIDShift);
}

void Object::AddEvent(EventCallback* callback, void* userData)
{
    // The manager returns the list to use from now on, so its result has to be stored, here and in
    // RemoveEvent.
    m_EventList = GetEventManager().AddEvent(callback, userData, m_EventList);
}

void Object::RemoveEvent(EventCallback* callback, void* userData)
{
    m_EventList = GetEventManager().RemoveEvent(m_EventList, callback, userData);
}

bool Object::HasEvent(EventCallback* callback, const void* userData) const
{
    return GetEventManager().HasEvent(m_EventList, callback, userData);
}

void Object::InvokeEvent(int eventCode)
{
    GetEventManager().InvokeEvent(m_EventList, this, eventCode);
}

// ---- class registry ------------------------------------------------------------------------

void RegisterInitializeClassCallback(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
    ClassCallback* postInitializeClass, ClassCallback* cleanupClass)
{
    // Checked before the table grows: a negative ID converted to size_t would ask for an enormous
    // table.
    if (classID < 0 || classID >= kClassIDBound)
    {
        ErrorString(Format("ClassID: %d is out of the range of class IDs (0 to %d)", classID, kClassIDBound - 1));
        return;
    }
    if (gClassCallbacks == nullptr)
        gClassCallbacks = KORVA_NEW(ClassCallbackTable, MemLabelId(kMemPermanentId))(MemLabelId(kMemPermanentId));
    const RegisterClassCallbackStruct empty = { nullptr, nullptr, nullptr, nullptr };
    // Fills the gap with empty entries: if ID 5 comes first, the table gets six entries and 0 to 4
    // hold only nulls.
    if ((size_t)classID >= gClassCallbacks->size())
        gClassCallbacks->resize_initialized((size_t)classID + 1, empty);

    // Taken after the resize, which may move the entries and would leave an earlier reference
    // dangling.
    RegisterClassCallbackStruct& entry = (*gClassCallbacks)[(size_t)classID];
    if (AnyCallback(entry))
    {
        const std::string message = Format("ClassID: %d is already registered. ClassID's have to be unique", classID);
        // If the fatal report returns, the new callbacks replace the earlier ones.
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError | kFatal | kReportBug);
    }
    entry.registerClass = registerClass;
    entry.initializeClass = initializeClass;
    entry.postInitializeClass = postInitializeClass;
    entry.cleanupClass = cleanupClass;
}

void ValidateRegisteredClassID(const char*, int, const char*) {}

void Object::RegisterClass()
{
    // The super class -1 is outside the range, so ClassIDToRTTI answers null and Object becomes
    // the root where each walk up the base chain ends.
    RegisterClass(kObjectClassID, -1, "Object", (int)sizeof(Object), nullptr, true);
}

// Adds one class to the ID map, the index and the name map. The super class must be registered
// first, because its record is looked up here once; otherwise base stays null and the class is cut
// off from its ancestors.
void Object::RegisterClass(int classID, int superClassID, const char* name, int size, FactoryFunction* factory, bool isAbstract)
{
    if (gRTTIByClassID == nullptr || name == nullptr)
        return;
    // The flag word and the derived-from matrix have no room for larger IDs.
    if (classID < 0 || classID >= kClassIDBound)
    {
        ErrorString(Format("Class %s has the class ID %d, outside the range of class IDs (0 to %d)", name, classID, kClassIDBound - 1));
        return;
    }
    // The first registration of an ID wins, so running the register callbacks again changes
    // nothing.
    if (gRTTIByClassID->find(classID) != gRTTIByClassID->end())
        return;

    // The registry keeps its own copy, with the terminator, so the caller's string may be
    // temporary. StaticDestroy frees it.
    const size_t length = strlen(name);
    char* nameCopy = (char*)KORVA_MALLOC(MemLabelId(kMemPermanentId), length + 1);
    memcpy(nameCopy, name, length + 1);

    RTTI record;
    record.base = ClassIDToRTTI(superClassID);
    record.factory = factory;
    record.classID = classID;
    record.className = nameCopy;
    record.size = size;
    record.isAbstract = isAbstract;
    // The reference is to the record inside the map node; the index must point there and not at
    // the local variable.
    RTTI& stored = (*gRTTIByClassID)[classID] = record;
    gRTTIIndex[classID] = &stored;

    // A name registered before now names the new class.
    StringToClassIDMap::iterator named = gStringToClassID->find(stored.className);
    // Erased instead of overwritten, because assigning through operator[] would keep the old key,
    // which belongs to the other class's record. That record keeps its name but is no longer found
    // by it.
    if (named != gStringToClassID->end())
        gStringToClassID->erase(named);
    (*gStringToClassID)[stored.className] = classID;
}

// Runs the register callbacks in ascending order of class ID, then builds the derived-from matrix
// from the finished records. A class registered later has no bits in the matrix, so IsDerivedFrom
// answers false for it until this runs again.
void Object::InitializeAllClasses()
{
    if (gClassCallbacks != nullptr)
    {
        for (size_t classID = 0; classID < gClassCallbacks->size(); ++classID)
            if ((*gClassCallbacks)[classID].registerClass != nullptr)
                (*gClassCallbacks)[classID].registerClass();
    }
    if (gRTTIByClassID == nullptr)
        return;

    const unsigned bound = kClassIDBound;
    gRegisteredClassBits->clear();
    // Rounds up to whole words: 33 bits need (33 + 31) / 32 = 2. Clearing first makes every word
    // start at zero on a second run too.
    gRegisteredClassBits->resize_initialized((bound + 31) / 32, 0u);
    gIsDerivedFromBits->clear();
    gIsDerivedFromBits->resize_initialized((bound * bound + 31) / 32, 0u);

    for (unsigned i = 0; i < bound; ++i)
        SetBit(*gRegisteredClassBits, i, ClassIDToRTTI((int)i) != nullptr);

    for (unsigned i = 0; i < bound; ++i)
    {
        const RTTI* derived = ClassIDToRTTI((int)i);
        if (derived == nullptr)
            continue;
        for (unsigned j = 0; j < bound; ++j)
        {
            const RTTI* base = ClassIDToRTTI((int)j);
            if (base == nullptr)
                continue;
            bool onChain = false;
            // The walk starts at the class itself, so every registered class counts as derived
            // from itself.
            for (const RTTI* walk = derived; walk != nullptr; walk = walk->base)
            {
                if (walk == base)
                {
                    onChain = true;
                    break;
                }
            }
            SetBit(*gIsDerivedFromBits, i * bound + j, onChain);
        }
    }
    // IsDerivedFrom reads through this raw pointer and uses the bound as the row width. Both must
    // match the array filled above, and resizing that array would leave the pointer stale.
    ms_IsDerivedFromBitMap = gIsDerivedFromBits->data();
    ms_MaxClassID = (int)bound;
}

void Object::CallInitializeClass()
{
    if (gClassCallbacks == nullptr)
        return;
    for (size_t classID = 0; classID < gClassCallbacks->size(); ++classID)
        if ((*gClassCallbacks)[classID].initializeClass != nullptr)
            (*gClassCallbacks)[classID].initializeClass();
}

// A separate pass, so that with CallInitializeClass run first, a class can rely here on every
// other class having been initialised.
void Object::CallPostInitializeClass()
{
    if (gClassCallbacks == nullptr)
        return;
    for (size_t classID = 0; classID < gClassCallbacks->size(); ++classID)
        if ((*gClassCallbacks)[classID].postInitializeClass != nullptr)
            (*gClassCallbacks)[classID].postInitializeClass();
}

// Cleans up in the same ascending order as initialisation, not in reverse. Only the callback table
// is deleted; records, names and matrix stay usable until StaticDestroy.
void Object::CleanupAllClasses()
{
    if (gClassCallbacks == nullptr)
        return;
    for (size_t classID = 0; classID < gClassCallbacks->size(); ++classID)
        if ((*gClassCallbacks)[classID].cleanupClass != nullptr)
            (*gClassCallbacks)[classID].cleanupClass();
    KORVA_DELETE(gClassCallbacks, MemLabelId(kMemPermanentId));
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    // Registration takes no ID outside the bound.
    if (gRTTIByClassID == nullptr || (unsigned)classID >= (unsigned)kClassIDBound)
        return nullptr;
    // Null for an ID within the range that no class has taken.
    return gRTTIIndex[classID];
}

// Answers 0 both for an unknown class and for one without a super class, so callers cannot tell
// the two apart.
int Object::GetSuperClassID(int classID)
{
    const RTTI* record = ClassIDToRTTI(classID);
    return (record != nullptr && record->base != nullptr) ? record->base->classID : 0;
}

// The string belongs to the registry and must not be freed by the caller. An unknown ID gives the
// empty string, never null.
const char* Object::ClassIDToString(int classID)
{
    const RTTI* record = ClassIDToRTTI(classID);
    return record != nullptr ? record->className : "";
}

// Failure is -1, because 0 is an ID that RegisterClass accepts.
int Object::StringToClassID(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    StringToClassIDMap::const_iterator found = gStringToClassID->find(name);
    return found != gStringToClassID->end() ? found->second : -1;
}

int Object::StringToClassIDCaseInsensitive(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    // The map is sorted with case taken into account, so it cannot be searched directly and every
    // name may be visited. Of names differing only in case, the first in strcmp order wins: "MESH"
    // before "Mesh".
    for (StringToClassIDMap::const_iterator it = gStringToClassID->begin(); it != gStringToClassID->end(); ++it)
        if (EqualIgnoringCase(it->first, name))
            return it->second;
    return -1;
}

// Appends to output without clearing it, in ascending order of class ID. The class itself is
// included, unless it is abstract and onlyNonAbstract is set. Before InitializeAllClasses has
// built the matrix nothing is found.
void Object::FindAllDerivedClasses(int classID, dynamic_array<int, alignof(int)>& output, bool onlyNonAbstract)
{
    if (gRTTIByClassID == nullptr)
        return;
    for (RTTIMap::const_iterator it = gRTTIByClassID->begin(); it != gRTTIByClassID->end(); ++it)
    {
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        if (IsDerivedFrom(it->first, classID))
            output.push_back(it->first);
    }
}
