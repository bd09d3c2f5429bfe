// The script field walk's records and helpers: one level of a script instance under transfer,
// an array of nested instances, and a reference to an engine object held in a script field.
// The walk itself is the template of MonoBehaviourSerializationImpl.h.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferPPtr.h"

struct CommonScriptingClasses;

enum
{
    // Every node the walk opens for a script field; bool fields add 0x100.
    kScriptFieldMetaFlag = 0x800,
    kScriptBoolFieldMetaFlag = 0x900,
    // A class level at a greater depth ends at its first nested-class field.
    kMaxScriptNestingDepth = 7,
    // Set by the serialized file when it reads for the background loading thread.
    kTransferReadOnLoadingThread = 0x800000
};

// One level of the walk: the object whose fields are transferred (null while a type tree is
// built without an instance) and the class whose own fields this level visits.
struct TransferScriptInstance
{
    // The walk's own records take no converters of the tolerant reader.
    static constexpr bool kScriptFieldRecord = true;
    MonoObject* instance = nullptr;
    MonoClass* klass = nullptr;
    bool transferPrivate = false;
    const CommonScriptingClasses* commonClasses = nullptr;
    int32_t depth = 0;

    // The element template of an array of nested instances.
    static const char* GetTypeString() { return "Generic Mono"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An array or list of nested instances. For a list, field is the list's backing-array field,
// owner the list object and countOverride its element count.
struct TransferArrayScriptInstance
{
    static constexpr bool kScriptFieldRecord = true;
    MonoArray* array = nullptr;
    MonoClass* elementClass = nullptr;
    const CommonScriptingClasses* commonClasses = nullptr;
    MonoClassField* field = nullptr;
    MonoObject* owner = nullptr;
    int32_t* countOverride = nullptr;
    int32_t depth = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Makes the held array n long (see the .cpp); elements stay null until filled.
    void Resize(int32_t count);
    // The element, created, constructed and stored when null; null when it cannot be made.
    MonoObject* GetOrCreateElement(int32_t index);
    int32_t GetLength() const;
};

// A reference to an engine object in a script field; stored as every object reference is.
class MonoPPtr
{
public:
    int32_t m_InstanceID = 0;
    // The class of the field or of the array's elements; null gives "PPtr<$>".
    MonoClass* m_Class = nullptr;

    static const char* GetTypeString() { return "PPtr<$>"; }
    // "PPtr<$" + the short class name + ">", as long as the name is.
    KorvaStr GetTypeName() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }
};

// Instance ID 0, a missing or unloadable object and a script component without instance give
// null; TransferPPtrToMonoObject also gives null for an object that is not of the class.
MonoObject* TransferPPtrToMonoObjectUnChecked(int32_t instanceID, bool onLoadingThread);
MonoObject* TransferPPtrToMonoObject(int32_t instanceID, MonoClass* klass, int classID, MonoClassField* field, MonoObject* owner, bool onLoadingThread);
// The same for an element of a reference array being read: the element to set when the read of
// the target has to wait (a deep chain of references on the loading thread).
MonoObject* TransferPPtrToMonoArrayElement(int32_t instanceID, MonoClass* klass, MonoArray* array, int32_t index, bool onLoadingThread);
int32_t GetInstanceIDFromMonoField(MonoObject* owner, MonoClassField* field);

// The object of a field of a native-backed class, created, constructed and stored when null;
// null without an owner.
MonoObject* PrepareTransfer(MonoClass* klass, MonoClassField* field, MonoObject* owner);
bool PrepareTransferEmbeddedClassCommonChecks(MonoClass* klass);
bool PrepareTransferEmbeddedClass(MonoClassField* field, MonoClass* klass, MonoObject* owner, TransferScriptInstance& out, const CommonScriptingClasses& commonClasses, int32_t depth);
// Resolves a list to its backing array; false for a generic field that is not a list.
bool PrepareArrayTransfer(int typeCode, MonoType* fieldType, MonoClassField*& field, MonoObject*& owner,
    MonoClass*& elementClass, int& elementTypeCode, int32_t*& countOverride);
// Whether the class carries SerializePrivateVariables; a field SerializeField.
bool HasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& commonClasses);
bool HasSerializeField(MonoClass* klass, MonoClassField* field, const CommonScriptingClasses& commonClasses);
void ApplyScriptDataModified(const TransferScriptInstance& info);

void LogUnsupportedEnumField(MonoType* enumType, MonoClass* klass, const char* fieldName);
void LogUnsupportedEnumArrayField(MonoType* enumType, MonoClass* klass, const char* fieldName);

// New objects for the walk: constructed (an exception is logged and the object kept), or not.
MonoObject* CreateConstructedScriptObject(MonoClass* klass);
MonoObject* CreateUnconstructedScriptObject(MonoClass* klass);
MonoArray* CreateScriptArray(MonoClass* elementClass, int32_t length);
void SetScriptFieldObject(MonoObject* owner, MonoClassField* field, void* value);
MonoObject* GetScriptFieldObject(MonoObject* owner, MonoClassField* field);
char* GetScriptFieldAddress(MonoObject* owner, MonoClassField* field);

// The walk of one class level and its ancestors (MonoBehaviourSerializationImpl.h).
template<class TransferFunction>
void TransferScriptData(TransferScriptInstance& info, TransferFunction& transfer);

template<class TransferFunction>
void TransferScriptInstance::Transfer(TransferFunction& transfer)
{
    TransferScriptData(*this, transfer);
}
