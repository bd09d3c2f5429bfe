// Building a script class's method cache: its script type, its methods by name, the fixed
// slots and the message slots with their signature checks and error texts.
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <string>
#include <vector>

const char* const kMethodNames[kFirstMessageSlot] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead"
};

namespace
{
const char kCacheSourceFile[] = "Runtime/Mono/MonoScriptCache";
// Script errors about signatures: removed from the console on the next assembly reload.
const int kScriptErrorMode = kScriptCompileError | kLog;
const uint32_t kAbstractClassFlag = 0x80;
const int kTypeCodeBoolean = 2;
const int kTypeCodeInt32 = 8;
const int kTypeCodeSingle = 12;

const ScriptMessageDescription* s_Messages = nullptr;
int s_MessageCount = 0;
RegisterMonoRPCCallback s_RPCCallback = nullptr;

typedef std::vector<MonoType*> ParameterTypes;

// An expected parameter class with the name the error text shows.
struct ExpectedParameter
{
    MonoClass* klass;
    const char* name;
};

ParameterTypes ParametersOf(ScriptingMethodPtr method)
{
    ParameterTypes types;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr)
        return types;
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

MonoClass* ClassOf(MonoType* type)
{
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

// A generic definition carries its parameter count in its metadata name ("Name`1"); an
// instantiated generic has the generic-instance type code.
bool IsGenericClass(MonoClass* klass)
{
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return true;
    const char* name = mono_class_get_name(klass);
    return name != nullptr && strchr(name, '`') != nullptr;
}

void LogScriptError(const std::string& text, const Object* context)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    DebugStringToFile(text.c_str(), 0, kCacheSourceFile, __LINE__, kScriptErrorMode,
        context != nullptr ? context->GetInstanceID() : 0, manager != nullptr ? manager->GetInstanceID() : 0);
}

bool Accepts(MonoClass* parameterClass, MonoClass* expected)
{
    if (parameterClass == nullptr)
        return false;
    if (parameterClass == mono_get_object_class())
        return true;
    return expected != nullptr && scripting_class_is_subclass_of(expected, parameterClass);
}

bool CheckMethodParameters(ScriptingMethodPtr method, const char* className, const char* methodName,
    const ExpectedParameter* expected, int expectedCount, const Object* context)
{
    const ParameterTypes parameters = ParametersOf(method);
    if ((int)parameters.size() != expectedCount)
    {
        LogScriptError(Format("Script error (%s): %s.\n", className, methodName)
            + Format("The function must have exactly %i parameters.\n", expectedCount) + "The function will be ignored.", context);
        return false;
    }
    for (int i = 0; i < expectedCount; ++i)
    {
        if (Accepts(ClassOf(parameters[i]), expected[i].klass))
            continue;
        std::string text = Format("Script error(%s): %s.\n", className, methodName) + "The function parameters have to be of type: ";
        for (int k = 0; k < expectedCount; ++k)
        {
            if (k > 0)
                text += " and ";
            text += expected[k].name;
        }
        text += ".";
        text += "\n";
        text += "The function will be ignored.";
        LogScriptError(text, context);
        return false;
    }
    return true;
}

bool IsCoroutine(ScriptingMethodPtr method, const CommonScriptingClasses& common)
{
    MonoClass* returnClass = scripting_method_get_returntype(method);
    return returnClass != nullptr && returnClass == common.iEnumerator;
}

ScriptingMethodPtr CheckFixedSlot(int slot, ScriptingMethodPtr method, const char* className, const CommonScriptingClasses& common, const Object* context)
{
    const char* name = kMethodNames[slot];
    switch (slot)
    {
    case kRenderImageFilter:
    {
        const ExpectedParameter expected[2] = { { common.renderTexture, "RenderTexture" }, { common.renderTexture, "RenderTexture" } };
        return CheckMethodParameters(method, className, name, expected, 2, context) ? method : nullptr;
    }
    case kSerializeNetView:
    {
        if (scripting_method_get_argument_count(method) == 1)
        {
            const ExpectedParameter expected[1] = { { common.bitStream, "BitStream" } };
            return CheckMethodParameters(method, className, name, expected, 1, context) ? method : nullptr;
        }
        const ExpectedParameter expected[2] = { { common.bitStream, "BitStream" }, { common.networkMessageInfo, "NetworkMessageInfo" } };
        return CheckMethodParameters(method, className, name, expected, 2, context) ? method : nullptr;
    }
    case kNetworkInstantiate:
    {
        const ExpectedParameter expected[1] = { { common.networkMessageInfo, "NetworkMessageInfo" } };
        return CheckMethodParameters(method, className, name, expected, 1, context) ? method : nullptr;
    }
    case kAudioFilterRead:
    {
        const ExpectedParameter expected[2] = { { common.floatSingleArray, "Single[]" }, { common.int_32, "Int32" } };
        return CheckMethodParameters(method, className, name, expected, 2, context) ? method : nullptr;
    }
    default:
        break;
    }

    if (scripting_method_get_argument_count(method) != 0)
    {
        LogScriptError(std::string("Script error (") + className + "): " + name + "() can not take parameters.", context);
        return nullptr;
    }
    if (!IsCoroutine(method, common))
        return method;
    if (slot == kStart || slot == kMain)
        return nullptr;
    if (slot == kCoroutineStart || slot == kCoroutineMain)
        return method;
    LogScriptError(std::string("Script error (") + className + "): " + name + "() can not be a coroutine.", context);
    return nullptr;
}

const char* ExpectedMessageParameterName(const ScriptMessageDescription& message)
{
    if (message.parameterClassID == kMessageParameterCollision)
        return "Collision";
    if (message.parameterClassID == kMessageParameterCollision2D)
        return "Collision2D";
    if (message.parameterClassID == kMessageParameterByScriptClassName)
        return message.scriptParameterClassName != nullptr ? message.scriptParameterClassName : "";
    return Object::ClassIDToString(message.parameterClassID);
}

bool AcceptsMessageParameter(const ScriptMessageDescription& message, MonoType* parameterType, const CommonScriptingClasses& common)
{
    MonoClass* parameterClass = ClassOf(parameterType);
    const int id = message.parameterClassID;
    MonoManager* manager = GetMonoManagerPtr();
    if (message.scriptParameterClassName != nullptr && manager != nullptr && parameterClass != nullptr
        && parameterClass == manager->GetBuiltinMonoClass(message.scriptParameterClassName, true))
        return true;
    if (id != kMessageParameterByScriptClassName && parameterClass == mono_get_object_class())
        return true;
    if (id == kMessageParameterCollision && parameterClass != nullptr && parameterClass == common.collision)
        return true;
    if (id == kMessageParameterCollision2D && parameterClass != nullptr && parameterClass == common.collision2D)
        return true;
    if (id != kMessageParameterByScriptClassName && id != kMessageParameterCollision && id != kMessageParameterCollision2D)
    {
        const int parameterClassID = Scripting::GetClassIDFromScriptingClass(parameterClass);
        if (parameterClassID != -1 && IsDerivedFrom(parameterClassID, id))
            return true;
    }
    if (id == kMessageParameterAnyValue)
        return true;
    const int typeCode = parameterType != nullptr ? mono_type_get_type(parameterType) : 0;
    return (typeCode == kTypeCodeSingle && id == kMessageParameterFloat) || (typeCode == kTypeCodeInt32 && id == kMessageParameterInt)
        || (typeCode == kTypeCodeBoolean && id == kMessageParameterBool);
}

ScriptingMethodPtr CheckMessageSlot(const ScriptMessageDescription& message, ScriptingMethodPtr method, const CommonScriptingClasses& common, const Object* context)
{
    const ParameterTypes parameters = ParametersOf(method);
    if (parameters.empty())
        return method;
    std::string detail;
    if (parameters.size() >= 2)
        detail = "The message must have 0 or 1 parameters.\n";
    else if (message.parameterClassID == kMessageParameterNone)
        detail = "The message may not have any parameters.\n";
    else if (!AcceptsMessageParameter(message, parameters[0], common))
        detail = std::string("This message parameter has to be of type: ") + ExpectedMessageParameterName(message) + "\n";
    else
        return method;
    LogScriptError(std::string("Script error: ") + message.name + "\n" + detail + "The message will be ignored.", context);
    return nullptr;
}

void ReportRemoteProcedures(const MonoScriptCache& cache, const CommonScriptingClasses& common)
{
    if (s_RPCCallback == nullptr || common.rpc == nullptr)
        return;
    for (const auto& entry : cache.methodsByName)
    {
        if (scripting_method_has_attribute(entry.second, common.rpc))
            s_RPCCallback(entry.first.c_str());
    }
}
}

MonoScriptCache::MonoScriptCache()
    : refCount(1)
    , klass(nullptr)
    , methods(MemLabelId(kMemScriptManagerId))
    , scriptType(kScriptTypeNotInitialized)
    , className(nullptr)
{
}

void MonoScriptCache::Retain() const
{
    refCount.fetch_add(1, std::memory_order_seq_cst);
}

void MonoScriptCache::Release() const
{
    if (refCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    MonoScriptCache* self = const_cast<MonoScriptCache*>(this);
    ClearMethodCache(self->methodsByName);
    KORVA_DELETE(self, kMemScriptManager);
}

void SetScriptMessageTable(const ScriptMessageDescription* messages, int count)
{
    s_Messages = count > 0 ? messages : nullptr;
    s_MessageCount = count > 0 && messages != nullptr ? count : 0;
}

void RegisterMonoRPC(RegisterMonoRPCCallback callback)
{
    s_RPCCallback = callback;
}

ScriptingMethodPtr FindMethod(const MonoScriptCache& cache, const char* name)
{
    if (name == nullptr)
        return nullptr;
    MonoScriptCache::MethodsByName::const_iterator found = cache.methodsByName.find(KorvaStr(name));
    return found != cache.methodsByName.end() ? found->second : nullptr;
}

bool IsValidScriptType(int type)
{
    return type == kScriptTypeMonoBehaviourDerived || type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

KorvaStr FormatScriptTypeError(int type, const char* scriptName)
{
    const char* name = scriptName != nullptr ? scriptName : "";
    std::string text;
    switch (type)
    {
    case kScriptTypeNotInitialized: text = Format("The class in script file named '%s' is not yet initialized!", name); break;
    case kScriptTypeNothingDerived: text = Format("The class defined in the script file named '%s' is not derived from MonoBehaviour or ScriptableObject!", name); break;
    case kScriptTypeClassNotFound: text = Format("The class defined in script file named '%s' does not match the file name!", name); break;
    case kScriptTypeClassIsAbstract: text = Format("The class in script file named '%s' is abstract. The script class can't be abstract!", name); break;
    case kScriptTypeClassIsInterface: text = Format("The class in script file named '%s' is an interface. The script can't be an interface!", name); break;
    case kScriptTypeClassIsGeneric: text = Format("The class in script file named '%s' is generic. Generic MonoBehaviours are not supported!", name); break;
    case kScriptTypeScriptMissing: text = "The referenced script on this Behaviour is missing!"; break;
    default: break;
    }
    return KorvaStr(text.data(), text.size());
}

void ClearMethodCache(MonoScriptCache::MethodsByName& methods)
{
    methods.clear();
}

MonoScriptCache* CreateMonoScriptCache(ScriptingClassPtr klass, bool, Object* context)
{
    MonoScriptCache* cache = KORVA_NEW(MonoScriptCache, kMemScriptManager)();
    cache->klass = klass;
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeClassNotFound;
        return cache;
    }

    cache->className = mono_class_get_name(klass);
    if ((mono_class_get_flags(klass) & kAbstractClassFlag) != 0)
    {
        cache->scriptType = kScriptTypeClassIsAbstract;
        return cache;
    }
    if (IsGenericClass(klass))
    {
        cache->scriptType = kScriptTypeClassIsGeneric;
        return cache;
    }

    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
    {
        cache->scriptType = kScriptTypeNothingDerived;
        return cache;
    }
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (scripting_class_is_subclass_of(klass, common.monoBehaviour))
        cache->scriptType = kScriptTypeMonoBehaviourDerived;
    else if (scripting_class_is_subclass_of(klass, common.scriptableObject))
        cache->scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->scriptType = kScriptTypeNothingDerived;
        return cache;
    }

    // Derived classes come first, so the most derived declaration of a name wins.
    ScriptingMethodRegistry::MethodList instanceMethods;
    manager->GetScriptingMethodRegistry().AllMethodsIn(klass, instanceMethods, kScriptingMethodInstanceOnly);
    for (ScriptingMethodPtr method : instanceMethods)
    {
        const KorvaStr name(scripting_method_get_name(method));
        if (cache->methodsByName.find(name) == cache->methodsByName.end())
            cache->methodsByName.insert(std::make_pair(name, method));
    }

    cache->methods.resize_initialized(kFirstMessageSlot + s_MessageCount, nullptr);
    for (int slot = 0; slot < kFirstMessageSlot; ++slot)
    {
        ScriptingMethodPtr method = FindMethod(*cache, kMethodNames[slot]);
        if (method != nullptr)
            cache->methods[slot] = CheckFixedSlot(slot, method, cache->className, common, context);
    }
    for (int m = 0; m < s_MessageCount; ++m)
    {
        const ScriptMessageDescription& message = s_Messages[m];
        if ((message.options & 1) == 0 || message.name == nullptr)
            continue;
        ScriptingMethodPtr method = FindMethod(*cache, message.name);
        if (method != nullptr)
            cache->methods[kFirstMessageSlot + m] = CheckMessageSlot(message, method, common, context);
    }

    ReportRemoteProcedures(*cache, common);
    return cache;
}
