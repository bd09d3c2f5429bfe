// MonoScriptCache: what one script class is to the engine, decided once when its script asset
// wakes: its script type, the methods called by fixed slot and by engine message (signatures
// checked, a wrong one reported and left out) and its methods by name. Shared by counted
// reference between the asset and every script component that uses it.
#pragma once

#include <atomic>
#include <functional>
#include <map>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;

enum MonoScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNothingDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7
};

// The fixed slots of the method table; engine message m has slot kFirstMessageSlot + m.
enum MonoScriptMethodSlot
{
    kUpdate = 0,
    kLateUpdate = 1,
    kFixedUpdate = 2,
    kAwake = 3,
    kStart = 4,
    kMain = 5,
    kRenderObject = 6,
    kOnEnable = 7,
    kOnDisable = 8,
    kOnDisableINTERNAL = 9,
    kCoroutineStart = 10,
    kCoroutineMain = 11,
    kRenderImageFilter = 12,
    kDrawGizmos = 13,
    kGUI = 14,
    kValidateProperties = 15,
    kSerializeNetView = 16,
    kNetworkInstantiate = 17,
    kOnDestroy = 18,
    kAudioFilterRead = 19,
    kFirstMessageSlot = 20
};

extern const char* const kMethodNames[kFirstMessageSlot];

// One engine message as the cache sees it: its name, the script class its parameter must be
// (or null), its parameter class ID and its options (bit 0: sent to script components).
struct ScriptMessageDescription
{
    const char* name;
    const char* scriptParameterClassName;
    int parameterClassID;
    int options;
};

// The engine's messages in message index order; the message system installs them once its
// messages are registered. Without a table the cache has no message slots.
void SetScriptMessageTable(const ScriptMessageDescription* messages, int count);

enum
{
    kMessageParameterNone = 0,
    kMessageParameterByScriptClassName = -1,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterAnyValue = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterCollision2D = 100007
};

struct MonoScriptCache
{
    typedef dynamic_array<ScriptingMethodPtr, alignof(ScriptingMethodPtr)> MethodTable;
    typedef std::map<KorvaStr, ScriptingMethodPtr, std::less<KorvaStr>,
        stl_allocator<std::pair<const KorvaStr, ScriptingMethodPtr>, kMemScriptManagerId> > MethodsByName;

    MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    void Retain() const;
    // The last release frees the cache.
    void Release() const;
    int GetReferenceCount() const { return refCount.load(); }

    ScriptingMethodPtr GetMethod(int slot) const { return slot >= 0 && (size_t)slot < methods.size() ? methods[slot] : nullptr; }

    mutable std::atomic<int> refCount;
    ScriptingClassPtr klass;
    MethodTable methods;
    MethodsByName methodsByName;
    MonoScriptType scriptType;
    const char* className;
};

MonoScriptCache* CreateMonoScriptCache(ScriptingClassPtr klass, bool isEditorScript, Object* context);
ScriptingMethodPtr FindMethod(const MonoScriptCache& cache, const char* name);
bool IsValidScriptType(int type);
KorvaStr FormatScriptTypeError(int type, const char* scriptName);
void ClearMethodCache(MonoScriptCache::MethodsByName& methods);

// Remote procedures: the callback hears the name of every method that carries the RPC attribute.
typedef void (*RegisterMonoRPCCallback)(const char* methodName);
void RegisterMonoRPC(RegisterMonoRPCCallback callback);
