// The non-template parts of the script field walk: preparing nested objects and lists, the
// attribute tests, reference conversion, the walk's messages, and its instances for the
// streamed reader and writer and the type-tree builder.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

KorvaStr MonoPPtr::GetTypeName() const
{
    KorvaStr name("PPtr<$");
    if (m_Class != nullptr)
        name += mono_class_get_name(m_Class);
    name += ">";
    return name;
}

char* GetScriptFieldAddress(MonoObject* owner, MonoClassField* field)
{
    return reinterpret_cast<char*>(owner) + mono_field_get_offset(field);
}

MonoObject* GetScriptFieldObject(MonoObject* owner, MonoClassField* field)
{
    if (owner == nullptr)
        return nullptr;
    MonoObject* value = nullptr;
    mono_field_get_value(owner, field, &value);
    return value;
}

void SetScriptFieldObject(MonoObject* owner, MonoClassField* field, void* value)
{
    if (owner != nullptr)
        mono_field_set_value(owner, field, value);
}

int32_t GetInstanceIDFromMonoField(MonoObject* owner, MonoClassField* field)
{
    MonoObject* wrapper = GetScriptFieldObject(owner, field);
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

MonoObject* CreateUnconstructedScriptObject(MonoClass* klass)
{
    return klass != nullptr ? InScriptRunningState([&] { return mono_object_new(mono_domain_get(), klass); }) : nullptr;
}

MonoObject* CreateConstructedScriptObject(MonoClass* klass)
{
    MonoObject* object = CreateUnconstructedScriptObject(klass);
    if (object != nullptr)
        mono_runtime_object_init_log_exception(object);
    return object;
}

MonoArray* CreateScriptArray(MonoClass* elementClass, int32_t length)
{
    if (elementClass == nullptr || length < 0)
        return nullptr;
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)length); });
}

// The look-up may load the object and waits for the engine's locks, which the walk does outside
// the running state.
MonoObject* TransferPPtrToMonoObjectUnChecked(int32_t instanceID, bool onLoadingThread)
{
    if (instanceID == 0)
        return nullptr;
    return OutsideScriptRunningState([&]() -> MonoObject* {
        if (!onLoadingThread)
            return Scripting::GetScriptingWrapperForInstanceID(instanceID);
        // The loading thread reads the ID map under the lock and loads a missing object itself;
        // its activation is queued for the main thread.
        LockObjectCreation();
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        UnlockObjectCreation();
        if (object == nullptr)
            object = GetPersistentManager().ReadObjectThreaded(instanceID);
        return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
    });
}

namespace
{
// The wrapper when it is of the class (or no class is asked for), else null.
MonoObject* OfClass(MonoObject* wrapper, MonoClass* klass)
{
    if (wrapper == nullptr || klass == nullptr)
        return wrapper;
    MonoClass* objectClass = mono_object_get_class(wrapper);
    if (objectClass == klass || mono_class_is_subclass_of(objectClass, klass, false))
        return wrapper;
    return nullptr;
}

// A reference read on the loading thread loads its target there, and the target's own
// references load theirs: a chain of script references (waypoints, linked lists) would recurse
// once per link. Past this many nested reads a reference is recorded instead, and the outermost
// read loads the recorded targets one after another and sets the fields, before the object
// that started it is queued for integration.
const int kNestedReferenceReads = 8;

struct ReferenceFixUp
{
    // The object whose field holds the reference (or the array that holds it), kept from the
    // collector by a handle while it waits.
    uint32_t holderHandle;
    MonoClassField* field;
    // The element of the array, or -1 for the field itself.
    int32_t index;
    int32_t instanceID;
    MonoClass* klass;
};

struct ReferenceReads
{
    int depth = 0;
    dynamic_array<ReferenceFixUp>* pending = nullptr;
};

thread_local ReferenceReads tReferenceReads;

void ApplyFixUp(const ReferenceFixUp& fixUp, MonoObject* target)
{
    MonoObject* holder = mono_gchandle_get_target(fixUp.holderHandle);
    if (holder != nullptr)
    {
        if (fixUp.index < 0)
            SetScriptFieldObject(holder, fixUp.field, target);
        else if (fixUp.index < (int32_t)mono_array_length(reinterpret_cast<MonoArray*>(holder)))
            SetScriptingArrayObjectElementImpl(reinterpret_cast<MonoArray*>(holder), fixUp.index, target);
    }
    mono_gchandle_free(fixUp.holderHandle);
}

// A reference read on the loading thread; holder, field and index say where the result goes
// when it has to wait for the outermost read.
MonoObject* ReadReferenceOnLoadingThread(int32_t instanceID, MonoClass* klass, MonoObject* holder, MonoClassField* field, int32_t index)
{
    ReferenceReads& reads = tReferenceReads;
    if (reads.depth >= kNestedReferenceReads && reads.pending != nullptr && holder != nullptr)
    {
        reads.pending->push_back(ReferenceFixUp { mono_gchandle_new(holder, false), field, index, instanceID, klass });
        return nullptr;
    }
    dynamic_array<ReferenceFixUp> pending(kMemMono);
    const bool outermost = reads.pending == nullptr;
    if (outermost)
        reads.pending = &pending;
    ++reads.depth;
    MonoObject* wrapper = OfClass(TransferPPtrToMonoObjectUnChecked(instanceID, true), klass);
    // Each target read here may record more fix-ups behind the ones still waiting.
    for (size_t i = 0; outermost && i < pending.size(); ++i)
    {
        const ReferenceFixUp fixUp = pending[i];
        ApplyFixUp(fixUp, OfClass(TransferPPtrToMonoObjectUnChecked(fixUp.instanceID, true), fixUp.klass));
    }
    --reads.depth;
    if (outermost)
        reads.pending = nullptr;
    return wrapper;
}
}

MonoObject* TransferPPtrToMonoObject(int32_t instanceID, MonoClass* klass, int, MonoClassField* field, MonoObject* owner, bool onLoadingThread)
{
    if (instanceID == 0)
        return nullptr;
    if (onLoadingThread)
        return ReadReferenceOnLoadingThread(instanceID, klass, owner, field, -1);
    return OfClass(TransferPPtrToMonoObjectUnChecked(instanceID, false), klass);
}

MonoObject* TransferPPtrToMonoArrayElement(int32_t instanceID, MonoClass* klass, MonoArray* array, int32_t index, bool onLoadingThread)
{
    if (instanceID == 0)
        return nullptr;
    if (onLoadingThread)
        return ReadReferenceOnLoadingThread(instanceID, klass, reinterpret_cast<MonoObject*>(array), nullptr, index);
    return OfClass(TransferPPtrToMonoObjectUnChecked(instanceID, false), klass);
}

MonoObject* PrepareTransfer(MonoClass* klass, MonoClassField* field, MonoObject* owner)
{
    if (owner == nullptr)
        return nullptr;
    MonoObject* object = GetScriptFieldObject(owner, field);
    if (object == nullptr)
    {
        object = CreateConstructedScriptObject(klass);
        SetScriptFieldObject(owner, field, object);
    }
    return object;
}

bool PrepareTransferEmbeddedClassCommonChecks(MonoClass* klass)
{
    const uint32_t kSerializableClassFlag = 0x2000;
    if (klass == nullptr || (mono_class_get_flags(klass) & kSerializableClassFlag) == 0)
        return false;
    if (mono_korva_class_is_abstract(klass) || mono_korva_class_is_interface(klass))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

bool PrepareTransferEmbeddedClass(MonoClassField* field, MonoClass* klass, MonoObject* owner, TransferScriptInstance& out,
    const CommonScriptingClasses& commonClasses, int32_t depth)
{
    if (!PrepareTransferEmbeddedClassCommonChecks(klass))
        return false;
    MonoObject* object = nullptr;
    if (owner != nullptr)
    {
        object = GetScriptFieldObject(owner, field);
        if (object == nullptr)
        {
            object = CreateConstructedScriptObject(klass);
            SetScriptFieldObject(owner, field, object);
        }
    }
    else
        // Only gives the type-tree walk an instance; stored nowhere.
        object = CreateUnconstructedScriptObject(klass);
    if (object == nullptr)
        return false;
    out.instance = object;
    out.klass = klass;
    out.transferPrivate = HasSerializePrivateVariables(klass, commonClasses);
    out.commonClasses = &commonClasses;
    out.depth = depth + 1;
    return true;
}

// The list's element count: the field declared right after its backing array. The runtime
// may lay the fields out in another order, so the count is found by declaration, not offset.
static MonoClassField* GetListCountField(MonoClass* listClass, MonoClassField* backingField)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(listClass, &iterator))
    {
        if (field != backingField)
            continue;
        MonoClassField* count = mono_class_get_fields(listClass, &iterator);
        if (count == nullptr || mono_type_get_type(mono_field_get_type(count)) != ScriptFieldTransfer::kTypeI4)
            return nullptr;
        return count;
    }
    return nullptr;
}

bool PrepareArrayTransfer(int typeCode, MonoType* fieldType, MonoClassField*& field, MonoObject*& owner,
    MonoClass*& elementClass, int& elementTypeCode, int32_t*& countOverride)
{
    countOverride = nullptr;
    elementClass = nullptr;
    elementTypeCode = 0;
    MonoType* arrayType = fieldType;
    if (typeCode == ScriptFieldTransfer::kTypeGenericInst)
    {
        MonoClassField* backingField = GetMonoArrayFieldFromList(typeCode, fieldType, field);
        if (backingField == nullptr)
            return false;
        MonoClassField* countField = GetListCountField(mono_class_from_mono_type(fieldType), backingField);
        if (countField == nullptr)
            return false;
        MonoObject* list = GetScriptFieldObject(owner, field);
        if (list == nullptr && owner != nullptr)
            list = CreateConstructedScriptObject(mono_class_from_mono_type(fieldType));
        if (list != nullptr)
            countOverride = reinterpret_cast<int32_t*>(GetScriptFieldAddress(list, countField));
        field = backingField;
        owner = list;
        arrayType = mono_field_get_type(backingField);
    }
    MonoClass* arrayClass = mono_class_from_mono_type(arrayType);
    if (arrayClass == nullptr || mono_type_get_type(arrayType) != ScriptFieldTransfer::kTypeSZArray)
        return false;
    elementClass = mono_class_get_element_class(arrayClass);
    if (elementClass == nullptr)
        return false;
    elementTypeCode = mono_type_get_type(mono_class_get_type(elementClass));
    return true;
}

bool HasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& commonClasses)
{
    return MonoClassHasAttribute(klass, commonClasses.serializePrivateVariables);
}

bool HasSerializeField(MonoClass* klass, MonoClassField* field, const CommonScriptingClasses& commonClasses)
{
    return MonoFieldHasAttribute(klass, field, commonClasses.serializeField);
}

// A style read from data rebuilds what it derives from its stored values.
void ApplyScriptDataModified(const TransferScriptInstance& info)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    if (info.instance == nullptr || common.guiStyle == nullptr || info.klass != common.guiStyle)
        return;
    MonoMethod* apply = mono_class_get_method_from_name(info.klass, "Apply", 0);
    if (apply == nullptr)
        return;
    MonoException* exception = nullptr;
    InvokeMonoMethodChecked(apply, info.instance, nullptr, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

void LogUnsupportedEnumField(MonoType* enumType, MonoClass* klass, const char* fieldName)
{
    ErrorString(ErrorMessageForUnsupportedEnumField(enumType, mono_class_get_type(klass), fieldName));
}

int32_t TransferArrayScriptInstance::GetLength() const
{
    int32_t length = mono_array_length_safe(array);
    if (array != nullptr && countOverride != nullptr && *countOverride >= 0 && *countOverride < length)
        length = *countOverride;
    return length;
}

// A plain array keeps its object only at the same length. A list keeps its backing array while
// it is long enough and does not shrink; a shrunk list starts over with new elements.
void TransferArrayScriptInstance::Resize(int32_t count)
{
    if (count < 0)
        count = 0;
    const int32_t held = mono_array_length_safe(array);
    bool keep;
    if (countOverride == nullptr)
        keep = array != nullptr && held == count;
    else
        keep = array != nullptr && held >= count && count >= *countOverride;
    if (!keep)
    {
        array = CreateScriptArray(elementClass, count);
        SetScriptFieldObject(owner, field, array);
    }
    if (countOverride != nullptr)
        *countOverride = count;
}

MonoObject* TransferArrayScriptInstance::GetOrCreateElement(int32_t index)
{
    if (array == nullptr || index < 0 || index >= (int32_t)mono_array_length(array))
        return nullptr;
    MonoObject* element = GetScriptingArrayObjectElementNoRefImpl(array, index);
    if (element == nullptr)
    {
        element = CreateConstructedScriptObject(elementClass);
        if (element != nullptr)
            SetScriptingArrayObjectElementImpl(array, index, element);
    }
    return element;
}

template void MonoBehaviour::TransferWithInstance(StreamedBinaryWrite<false>&, MonoObject*, MonoClass*);
template void MonoBehaviour::TransferWithInstance(StreamedBinaryRead<false>&, MonoObject*, MonoClass*);
template void MonoBehaviour::TransferWithInstance(StreamedBinaryRead<true>&, MonoObject*, MonoClass*);
template void MonoBehaviour::TransferWithInstance(ProxyTransfer&, MonoObject*, MonoClass*);
