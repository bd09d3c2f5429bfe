// The script field walk, written once for every transfer function: which fields of a script
// class take part, in which order, and how each kind of field is transferred. Included only by
// the .cpp files that instantiate it for their transfer functions.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptFieldValueLayouts.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

// A declaration is enough here, because IsRemap only compares types and never needs the class
// itself.
class RemapPPtrTransfer;

namespace ScriptFieldTransfer
{
// The script runtime's metadata type codes and field flags the walk dispatches on.
enum
{
    // These codes must equal the ones mono_type_get_type returns, since the walk switches on them
    // directly.
    kTypeBoolean = 0x02,
    kTypeU1 = 0x05,
    kTypeI4 = 0x08,
    kTypeR4 = 0x0C,
    kTypeR8 = 0x0D,
    kTypeString = 0x0E,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeGenericInst = 0x15,
    kTypeSZArray = 0x1D,

    // The access level is a number in the low three bits, not a set of flags. It has to be masked
    // and compared as a whole: testing for private (1) as a bit would also match assembly (3) and
    // family-or-assembly (5).
    kFieldAccessMask = 0x7,
    kFieldPrivate = 1,
    kFieldFamily = 4,
    kFieldAssembly = 3,
    kFieldFamilyOrAssembly = 5,
    // From here on each value is a single bit, so they can be combined into one mask, 0xB0 for the
    // three together.
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80
};

// The type-tree builder has no data to move, so code that depends on real elements branches on
// this at compile time.
template<class TransferFunction>
constexpr bool IsProxy() { return std::is_same<TransferFunction, ProxyTransfer>::value; }
template<class TransferFunction>
constexpr bool IsRemap() { return std::is_same<TransferFunction, RemapPPtrTransfer>::value; }

// Transfers one field node; false when a reading transfer found nothing it could read for it
// (the streamed readers always do). Transfer functions that find fields by name overload it.
template<class T, class TransferFunction>
bool TransferNamedField(TransferFunction& transfer, T& data, const char* name, const char* typeName, int metaFlags)
{
    // Streams without field names take the fields by position, so this general version can only
    // report success. Callers that read must still test the result, because an overload may return
    // false and the script's value then has to stay as it is.
    transfer.TransferWithTypeString(data, name, typeName, (TransferMetaFlags)metaFlags);
    return true;
}

// A node that holds references. The remapper hands each reference to its functor, which may look
// the object up and load it: that runs outside the running state, as object look-ups do.
template<class T, class TransferFunction>
bool TransferReferenceNode(TransferFunction& transfer, T& data, const char* name, const char* typeName, int metaFlags)
{
    // Only the remapper leaves the running state here. The other transfers merely move instance
    // IDs through the node, and readers turn them into objects afterwards, in
    // TransferPPtrToMonoObject or TransferPPtrToMonoArrayElement, which step out for themselves.
    if constexpr (IsRemap<TransferFunction>())
        return OutsideScriptRunningState([&] { return TransferNamedField(transfer, data, name, typeName, metaFlags); });
    else
        return TransferNamedField(transfer, data, name, typeName, metaFlags);
}

// Passed on with each reference that is read, to choose between the ordinary wrapper look-up and
// the one that loads objects on the calling thread and may postpone deep chains.
template<class TransferFunction>
bool IsLoadingThread(TransferFunction& transfer) { return (transfer.GetFlags() & kTransferReadOnLoadingThread) != 0; }

// The field's memory read or written in place; without an object a temporary is described.
template<class T, class TransferFunction>
void TransferFieldInPlace(TransferFunction& transfer, MonoObject* owner, MonoClassField* field, const char* name, int metaFlags)
{
    // Value-initialised, so a walk without an instance works on zeros and not on indeterminate
    // memory.
    T temporary {};
    // The script object's memory is reinterpreted as T, so T must have the field's exact size and
    // layout. Types holding script references must not come this way, because the value is written
    // without the runtime's field setter.
    T& value = owner != nullptr ? *reinterpret_cast<T*>(GetScriptFieldAddress(owner, field)) : temporary;
    transfer.Transfer(value, name, (TransferMetaFlags)metaFlags);
}

template<class TransferFunction>
void TransferString(MonoObject* owner, MonoClassField* field, const char* name, TransferFunction& transfer, int metaFlags)
{
    // Script strings cannot be transferred in place, so the text passes through a native string:
    // filled from the field when writing, turned into a new script string when reading.
    KorvaStr text;
    if (transfer.IsWriting() && owner != nullptr)
    {
        // Data and size are handed over together, so a zero byte inside the text does not cut it
        // short.
        const std::string stored = MonoStringToCpp(reinterpret_cast<MonoString*>(GetScriptFieldObject(owner, field)));
        text.assign(stored.data(), stored.size());
    }
    // When the field is absent from the data, the script keeps the string it already holds, for
    // example one set by its constructor.
    const bool present = TransferNamedField(transfer, text, name, SerializeTraits<KorvaStr>::GetTypeString(), metaFlags);
    if (transfer.IsReading() && owner != nullptr && present)
        SetScriptFieldObject(owner, field, MonoStringNewLength(text.data(), (int)text.size()));
}

template<class TransferFunction>
void TransferPPtrField(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* klass, int classID, TransferFunction& transfer)
{
    MonoPPtr reference;
    reference.m_Class = klass;
    // The test is for "not reading" and not for "writing", so a transfer that does neither, such
    // as the remapper, also sees the current reference. Without an owner the ID is 0.
    if (!transfer.IsReading())
        reference.m_InstanceID = GetInstanceIDFromMonoField(owner, field);
    // Held in a local so the characters behind c_str() outlive the transfer call. For a class
    // named Foo the text is "PPtr<$Foo>".
    const KorvaStr typeName = reference.GetTypeName();
    const bool present = TransferReferenceNode(transfer, reference, name, typeName.c_str(), kScriptFieldMetaFlag);
    // IsReadingPPtr also lets in a remapper that writes its results back. An object of the wrong
    // class is stored as null. On the loading thread a deeply nested reference is stored as null
    // here as well, and the outermost read sets the field later from its recorded fix-up.
    if (transfer.IsReadingPPtr() && owner != nullptr && present)
        SetScriptFieldObject(owner, field, TransferPPtrToMonoObject(reference.m_InstanceID, klass, classID, field, owner, IsLoadingThread(transfer)));
}

// A native vector of the element type between the managed array and the stream; bytes are
// followed by alignment inside the "vector" node.
template<class Element, bool kAlignAfterArray>
struct ScriptFieldArray
{
    static constexpr bool kScriptFieldRecord = true;
    // The streamed data never touches the script array directly: writers fill this vector first,
    // readers copy it out afterwards.
    dynamic_array<Element> m_Data { kMemMono };
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(m_Data);
        // One-byte elements can end anywhere, after three bools for example, so what follows would
        // start unaligned. Reading and writing both pass through this line and therefore skip the
        // same padding.
        if (kAlignAfterArray)
            transfer.Align();
    }
};

struct ScriptFieldStringArray
{
    static constexpr bool kScriptFieldRecord = true;
    // Holds native strings, which own memory, so the block copies used for ScriptFieldArray are
    // not possible and each element is converted on its own.
    std::vector<KorvaStr, stl_allocator<KorvaStr, kMemMonoId> > m_Data;
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(m_Data); }
};

// The element template of a reference array names the element class.
struct ScriptFieldPPtrArray
{
    static constexpr bool kScriptFieldRecord = true;
    std::vector<MonoPPtr, stl_allocator<MonoPPtr, kMemMonoId> > m_Data;
    // Used only to name the element while a type tree is built. The entries of m_Data carry
    // instance IDs and leave their own class null.
    MonoClass* m_Class = nullptr;
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // A type tree is built without elements, and the static type string of MonoPPtr is just
        // "PPtr<$>". The array node is therefore opened by hand and one template element described
        // under its full name, such as "PPtr<$Foo>".
        if constexpr (IsProxy<TransferFunction>())
        {
            // Stays 0, since the single "data" element below describes the layout and is not a
            // stored item.
            int32_t size = 0;
            transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
            MonoPPtr element;
            element.m_Class = m_Class;
            const KorvaStr typeName = element.GetTypeName();
            transfer.TransferWithTypeString(element, "data", typeName.c_str());
            transfer.EndArrayTransfer();
        }
        else
            transfer.TransferSTLStyleArray(m_Data);
    }
};

// The managed array of the field (or of the list) and its length: the count override's value
// when there is one, never more than the array holds.
inline MonoArray* FetchArray(MonoObject* owner, MonoClassField* field, const int32_t* countOverride, int32_t& length)
{
    // For a list, owner is already the list object and field its backing array, as
    // PrepareArrayTransfer left them.
    MonoArray* array = owner != nullptr ? reinterpret_cast<MonoArray*>(GetScriptFieldObject(owner, field)) : nullptr;
    length = mono_array_length_safe(array);
    // A list with room for 8 elements and a count of 5 gives 5, so the unused tail is not written.
    // A count of 9 over the same array gives 8, and a negative count is ignored.
    if (array != nullptr && countOverride != nullptr && *countOverride >= 0 && *countOverride < length)
        length = *countOverride;
    // The array may be null. Callers index only below the returned length, so they do not touch it
    // then.
    return array;
}

inline void StoreArray(MonoObject* owner, MonoClassField* field, int32_t* countOverride, MonoArray* array, int32_t length)
{
    // Without an owner there is no object to store into, and the count pointer belongs to that
    // same object.
    if (owner == nullptr)
        return;
    // Callers pass an array of exactly the given length, or of the length the list is to have, so
    // array and count agree once both are set. Storing the array alone would leave a list showing
    // its old count.
    SetScriptFieldObject(owner, field, array);
    if (countOverride != nullptr)
        *countOverride = length;
}

// Numbers and engine value types: copied between the element memory and the native vector.
template<class Element, bool kAlignAfterArray, class TransferFunction>
void TransferArrayBuiltins(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* elementClass,
    TransferFunction& transfer, int32_t* countOverride, int metaFlags)
{
    // Elements are copied as blocks, so the script element must have the native layout's size.
    if (elementClass == nullptr || mono_class_array_element_size(elementClass) != (int32_t)sizeof(Element))
        return;
    // A class that failed the size check has left no node at all, and does so in every direction,
    // so readers, writers and the type tree still agree on the layout.
    ScriptFieldArray<Element, kAlignAfterArray> helper;
    if (transfer.IsWriting())
    {
        int32_t length = 0;
        MonoArray* array = FetchArray(owner, field, countOverride, length);
        // An empty or null array leaves the vector empty, and the copy is skipped because there
        // may be no array to take an address from.
        helper.m_Data.resize_initialized(length);
        if (length > 0)
            memcpy(helper.m_Data.data(), mono_array_addr_with_size(array, sizeof(Element), 0), (size_t)length * sizeof(Element));
    }
    TransferNamedField(transfer, helper, name, helper.GetTypeString(), metaFlags);
    // An absent field becomes an empty array as well.
    if (transfer.IsReading() && owner != nullptr)
    {
        const int32_t length = (int32_t)helper.m_Data.size();
        // Reading makes a new array even when the old one has the right length, so other script
        // code that still holds the old array does not see its contents change.
        MonoArray* array = CreateScriptArray(elementClass, length);
        if (array == nullptr)
            return;
        // A plain block copy is enough because the elements are numbers or structs of numbers.
        // Arrays of references have to go through the element setters instead.
        if (length > 0)
            memcpy(mono_array_addr_with_size(array, sizeof(Element), 0), helper.m_Data.data(), (size_t)length * sizeof(Element));
        StoreArray(owner, field, countOverride, array, length);
    }
}

template<class TransferFunction>
void TransferArrayString(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* elementClass,
    TransferFunction& transfer, int32_t* countOverride, int metaFlags)
{
    ScriptFieldStringArray helper;
    if (transfer.IsWriting())
    {
        int32_t length = 0;
        MonoArray* array = FetchArray(owner, field, countOverride, length);
        // Gives one native string per script element, so the stored count equals the list's count
        // and not its capacity.
        helper.m_Data.resize(length);
        for (int32_t i = 0; i < length; ++i)
        {
            const std::string text = MonoStringToCpp(GetScriptingArrayStringElementNoRefImpl(array, i));
            helper.m_Data[i].assign(text.data(), text.size());
        }
    }
    // Unlike arrays of numbers, an absent string array leaves the script's current array in place.
    const bool present = TransferNamedField(transfer, helper, name, helper.GetTypeString(), metaFlags);
    if (transfer.IsReading() && owner != nullptr && present)
    {
        const int32_t length = (int32_t)helper.m_Data.size();
        MonoArray* array = CreateScriptArray(elementClass, length);
        // If the array cannot be made, the field keeps its old one and the data already read is
        // dropped. The stream position is correct either way, since the node has been consumed.
        if (array == nullptr)
            return;
        // Each string is a script object, so it is stored through the setter, which a memcpy would
        // bypass.
        for (int32_t i = 0; i < length; ++i)
            SetScriptingArrayStringElementImpl(array, i, MonoStringNewLength(helper.m_Data[i].data(), (int)helper.m_Data[i].size()));
        StoreArray(owner, field, countOverride, array, length);
    }
}

template<class TransferFunction>
void TransferArrayPPtr(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* elementClass, int,
    TransferFunction& transfer, int32_t* countOverride, int metaFlags)
{
    ScriptFieldPPtrArray helper;
    helper.m_Class = elementClass;
    // The type-tree builder is left out because it needs only the element class. The remapper is
    // let in, as it has to see the IDs that the elements hold now.
    if (!transfer.IsReading() && !IsProxy<TransferFunction>())
    {
        int32_t length = 0;
        MonoArray* array = FetchArray(owner, field, countOverride, length);
        helper.m_Data.resize(length);
        for (int32_t i = 0; i < length; ++i)
        {
            MonoObject* wrapper = GetScriptingArrayObjectElementNoRefImpl(array, i);
            // A null element becomes ID 0, and ID 0 reads back as null, so gaps in the array keep
            // their positions.
            helper.m_Data[i].m_InstanceID = wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
        }
    }
    const bool present = TransferReferenceNode(transfer, helper, name, helper.GetTypeString(), metaFlags);
    // A remapper that writes back comes through here too: the IDs its functor changed in the
    // vector are resolved into a new array.
    if (transfer.IsReadingPPtr() && owner != nullptr && present)
    {
        const int32_t length = (int32_t)helper.m_Data.size();
        MonoArray* array = CreateScriptArray(elementClass, length);
        if (array == nullptr)
            return;
        // The array is not yet in its field while the targets load. That is fine for postponed
        // references, because a fix-up keeps a handle to the array itself and an index. Such an
        // element is null here and is filled in when the outermost read works through its list.
        for (int32_t i = 0; i < length; ++i)
            SetScriptingArrayObjectElementImpl(array, i,
                TransferPPtrToMonoArrayElement(helper.m_Data[i].m_InstanceID, elementClass, array, i, IsLoadingThread(transfer)));
        StoreArray(owner, field, countOverride, array, length);
    }
}

// The native value behind a script object of a native-backed class (curve, gradient, GUI style
// and offsets): the pointer in the object's first field.
template<class T>
T* GetNativeValueOfScriptObject(MonoObject* object)
{
    // Callers may pass a null object and must check the result before using it.
    return ScriptingObjectWithIntPtrField<T>(object).GetPtr();
}

// The native value of the field's object (created when missing) in place under the field's name.
// Without one (a type tree without instance, a constructor that made none) a default value keeps
// the stream's layout. The remapper only visits a style's references.
template<class T, class TransferFunction>
void TransferNativeBackedField(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* klass, TransferFunction& transfer)
{
    // PrepareTransfer creates and stores a missing object in every direction, so even writing a
    // null curve field leaves a constructed curve in the script. Only a walk without an owner
    // stores nothing.
    T* native = GetNativeValueOfScriptObject<T>(PrepareTransfer(klass, field, owner));
    if constexpr (IsRemap<TransferFunction>())
    {
        // Curves, gradients and offsets are passed over by the remapper. For them the object above
        // has still been created.
        if constexpr (std::is_same<T, GUIStyle>::value)
        {
            if (native != nullptr)
                OutsideScriptRunningState([&] { transfer.Transfer(*native, name, (TransferMetaFlags)kScriptFieldMetaFlag); });
        }
    }
    else
    {
        // When reading without a native value, the data goes into this throwaway object. Its bytes
        // are still consumed, so the next field starts at the right position.
        T defaultValue;
        TransferNamedField(transfer, native != nullptr ? *native : defaultValue, name, T::GetTypeString(), kScriptFieldMetaFlag);
    }
}

template<class T>
struct ScriptFieldNativeArray
{
    static constexpr bool kScriptFieldRecord = true;
    std::vector<T, stl_allocator<T, kMemMonoId> > m_Data;
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(m_Data); }
};

// Arrays of GUI styles and offsets move through a vector of native values: copied out of the
// elements' native values, transferred, and copied into the native values of the elements of
// an array of exactly the vector's length (null elements get new constructed objects).
template<class T, class TransferFunction>
void TransferArrayOfT(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* elementClass,
    TransferFunction& transfer, int32_t* countOverride, int metaFlags)
{
    ScriptFieldNativeArray<T> helper;
    MonoArray* array = nullptr;
    // The remapper needs the current values as well, because it changes references inside copies
    // of the styles and stores the copies back below.
    if (transfer.IsWriting() || IsRemap<TransferFunction>())
    {
        int32_t length = 0;
        array = FetchArray(owner, field, countOverride, length);
        helper.m_Data.resize(length);
        for (int32_t i = 0; i < length; ++i)
        {
            // An element that is null or has no native value keeps the default T already in the
            // vector. It therefore takes its place in the data and comes back as a constructed
            // object, not as null.
            if (const T* native = GetNativeValueOfScriptObject<T>(GetScriptingArrayObjectElementNoRefImpl(array, i)))
                helper.m_Data[i] = *native;
        }
    }
    // Styles contain references, so the remapper must be outside the running state here. Offsets
    // simply share the path.
    const bool present = TransferReferenceNode(transfer, helper, name, helper.GetTypeString(), metaFlags);
    // The remapper always stores, whether or not it changed anything. A reader stores only what it
    // found.
    const bool store = IsRemap<TransferFunction>() || (transfer.IsReading() && present);
    if (!store || owner == nullptr)
        return;
    const int32_t length = (int32_t)helper.m_Data.size();
    // A reader has not fetched the array, so it always gets a new one. The remapper keeps the
    // fetched array if the lengths match, but a list of 5 in a backing array of 8 is moved to a
    // new array of 5, with new element objects.
    if (array == nullptr || (int32_t)mono_array_length(array) != length)
        array = CreateScriptArray(elementClass, length);
    if (array == nullptr)
        return;
    for (int32_t i = 0; i < length; ++i)
    {
        MonoObject* element = GetScriptingArrayObjectElementNoRefImpl(array, i);
        if (element == nullptr)
        {
            element = CreateConstructedScriptObject(elementClass);
            // An element that cannot be made stays null, while the others keep their positions and
            // the array its length.
            if (element == nullptr)
                continue;
            SetScriptingArrayObjectElementImpl(array, i, element);
        }
        // The value is copied into the existing native object, so an element kept by the remapper
        // remains the same script object for everyone who refers to it.
        if (T* native = GetNativeValueOfScriptObject<T>(element))
            *native = helper.m_Data[i];
    }
    StoreArray(owner, field, countOverride, array, length);
}

template<class TransferFunction>
void TransferFieldOfTypeArray(MonoObject* owner, MonoClassField* field, const char* name, TransferScriptInstance& info,
    TransferFunction& transfer, MonoType* fieldType, int typeCode, int metaFlags)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    // Copies, because PrepareArrayTransfer redirects them for a list: the owner becomes the list
    // object and the field its backing array. The original field and owner are needed again at the
    // end, to store a newly made list.
    MonoClassField* arrayField = field;
    MonoObject* arrayOwner = owner;
    MonoClass* elementClass = nullptr;
    int elementCode = 0;
    int32_t* countOverride = nullptr;
    // A generic field that is not a list ends here and gets no node in the data.
    if (!PrepareArrayTransfer(typeCode, fieldType, arrayField, arrayOwner, elementClass, elementCode, countOverride))
        return;

    switch (elementCode)
    {
        case kTypeU1: TransferArrayBuiltins<uint8_t, true>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags); break;
        case kTypeI4: TransferArrayBuiltins<int32_t, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags); break;
        case kTypeR4: TransferArrayBuiltins<float, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags); break;
        case kTypeString: TransferArrayString(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags); break;
        // Engine structs share one type code, so they are told apart by class. The order matters
        // for classes: an engine object type is caught by its class ID before the nested-instance
        // branch and stored as a reference, not field by field. Element kinds without a branch,
        // such as double, reach the final return and get no node.
        default:
        {
            if (elementClass == common.vector3)
                TransferArrayBuiltins<Vector3f, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.vector2)
                TransferArrayBuiltins<ScriptVector2f, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.vector4)
                TransferArrayBuiltins<Vector4f, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.quaternion)
                TransferArrayBuiltins<Quaternionf, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.matrix4x4)
                TransferArrayBuiltins<ScriptMatrix4x4f, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.color)
                TransferArrayBuiltins<ScriptColorRGBAf, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.color32)
                TransferArrayBuiltins<ScriptColorRGBA32, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.rect)
                TransferArrayBuiltins<ScriptRectf, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass == common.layerMask)
                TransferArrayBuiltins<ScriptBitField, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementCode == kTypeBoolean)
                TransferArrayBuiltins<uint8_t, true>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, kScriptBoolFieldMetaFlag);
            else if (elementClass != nullptr && elementClass == common.rectOffset)
                TransferArrayOfT<RectOffset>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass != nullptr && elementClass == common.guiStyle)
                TransferArrayOfT<GUIStyle>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
            else if (elementClass != nullptr && mono_class_is_enum(elementClass))
            {
                // Enums are stored as their underlying number, and only byte and int are
                // supported. A byte enum array is padded like a byte array.
                MonoType* baseType = mono_class_enum_basetype(elementClass);
                const int baseCode = mono_type_get_type(baseType);
                if (baseCode == kTypeU1)
                    TransferArrayBuiltins<uint8_t, true>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
                else if (baseCode == kTypeI4)
                    TransferArrayBuiltins<int32_t, false>(arrayOwner, arrayField, name, elementClass, transfer, countOverride, metaFlags);
                else
                {
                    // Returns before the list is stored, so a list object created just for this
                    // transfer is dropped again.
                    LogUnsupportedEnumArrayField(mono_class_get_type(elementClass), info.klass, name);
                    return;
                }
            }
            else if (const int classID = elementClass != nullptr ? Scripting::GetClassIDFromScriptingClass(elementClass) : -1; classID != -1)
                TransferArrayPPtr(arrayOwner, arrayField, name, elementClass, classID, transfer, countOverride, metaFlags);
            else if (elementCode == kTypeClass && info.depth <= kMaxScriptNestingDepth && PrepareTransferEmbeddedClassCommonChecks(elementClass))
            {
                // Nested instances are not copied through a vector. The record refers to the
                // script array itself, and its Transfer walks the fields of each element.
                TransferArrayScriptInstance nested;
                nested.elementClass = elementClass;
                nested.commonClasses = info.commonClasses;
                nested.field = arrayField;
                nested.owner = arrayOwner;
                nested.countOverride = countOverride;
                // The limit is tested on the containing level. An array in a level of depth 7 is
                // still transferred and its elements are walked at depth 8, where further arrays
                // of nested instances get no node.
                nested.depth = info.depth + 1;
                // The current array is handed over because Resize may keep it, and elements that
                // already exist are then read into instead of being replaced.
                nested.array = arrayOwner != nullptr ? reinterpret_cast<MonoArray*>(GetScriptFieldObject(arrayOwner, arrayField)) : nullptr;
                TransferNamedField(transfer, nested, name, mono_class_get_name(elementClass), metaFlags);
            }
            else
                return;
        }
    }

    // A list made for the transfer is kept by the field.
    if (typeCode == kTypeGenericInst && owner != nullptr && arrayOwner != nullptr)
        SetScriptFieldObject(owner, field, arrayOwner);
}

// Class-typed fields; false ends the walk of this class level (the depth limit).
template<class TransferFunction>
bool TransferClassField(MonoObject* owner, MonoClassField* field, const char* name, MonoClass* fieldClass,
    TransferScriptInstance& info, TransferFunction& transfer)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    // In this method true means "go on with the next field", also for a field that was skipped.
    if (fieldClass == nullptr)
        return true;
    // Delegates hold code and targets, not data, so they are passed over without a node. The test
    // comes before all others, as a delegate is a class type like the rest.
    if (common.multicastDelegate != nullptr && mono_class_is_subclass_of(fieldClass, common.multicastDelegate, false))
        return true;
    // Checked ahead of the nested-class path: a field whose class has a class ID refers to an
    // object stored elsewhere, and walking it in place would copy that object into its owner.
    const int classID = Scripting::GetClassIDFromScriptingClass(fieldClass);
    if (classID != -1)
    {
        TransferPPtrField(owner, field, name, fieldClass, classID, transfer);
        return true;
    }
    // For this class and the three below, the data sits in a native object behind the script
    // object, so a walk over their script fields would not reach it. The field's class is known to
    // be non-null, so an entry missing from the common classes cannot match.
    if (fieldClass == common.animationCurve)
    {
        TransferNativeBackedField<AnimationCurve>(owner, field, name, fieldClass, transfer);
        return true;
    }
    if (fieldClass == common.gradient)
    {
        TransferNativeBackedField<GradientNEW>(owner, field, name, fieldClass, transfer);
        return true;
    }
    if (fieldClass == common.rectOffset)
    {
        TransferNativeBackedField<RectOffset>(owner, field, name, fieldClass, transfer);
        return true;
    }
    if (fieldClass == common.guiStyle)
    {
        TransferNativeBackedField<GUIStyle>(owner, field, name, fieldClass, transfer);
        return true;
    }
    // A field of its own class, such as a next link in a node, would make
    // PrepareTransferEmbeddedClass construct one more object per level. It is skipped and the walk
    // continues. A cycle through two classes is not caught here and runs until the depth limit.
    if (fieldClass == info.klass)
        return true;
    // At depth 8 the first field to get this far ends the level: with an int, a nested class and
    // another int, only the first int is transferred. Writer, reader and type tree all have to
    // stop at the same field, or their layouts differ. References and native-backed fields have
    // returned above and are still transferred at that depth.
    if (info.depth > kMaxScriptNestingDepth)
        return false;
    TransferScriptInstance nested;
    // A class that may not be embedded, for instance one without the serializable flag, gets no
    // node. Otherwise this also creates and stores a missing object, and sets the depth to one
    // more than here.
    if (!PrepareTransferEmbeddedClass(field, fieldClass, owner, nested, common, info.depth))
        return true;
    // Leads back into TransferScriptData through the record's Transfer, so nested levels are
    // handled by plain recursion.
    TransferNamedField(transfer, nested, name, mono_class_get_name(fieldClass), kScriptFieldMetaFlag);
    return true;
}

template<class TransferFunction>
void TransferValueTypeField(MonoObject* owner, MonoClassField* field, const char* name, MonoType* fieldType,
    TransferScriptInstance& info, TransferFunction& transfer)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    MonoClass* klass = mono_class_from_mono_type(fieldType);
    const int flags = kScriptFieldMetaFlag;
    if (klass == nullptr)
        return;
    // Each class is paired with the native type that has its layout, and TransferFieldInPlace
    // relies on the pairing being right. A struct that is neither listed nor an enum falls through
    // the whole chain and gets no node.
    if (klass == common.vector3)
        TransferFieldInPlace<Vector3f>(transfer, owner, field, name, flags);
    else if (klass == common.vector2)
        TransferFieldInPlace<ScriptVector2f>(transfer, owner, field, name, flags);
    else if (klass == common.vector4)
        TransferFieldInPlace<Vector4f>(transfer, owner, field, name, flags);
    else if (klass == common.rect)
        TransferFieldInPlace<ScriptRectf>(transfer, owner, field, name, flags);
    else if (klass == common.quaternion)
        TransferFieldInPlace<Quaternionf>(transfer, owner, field, name, flags);
    else if (klass == common.matrix4x4)
        TransferFieldInPlace<ScriptMatrix4x4f>(transfer, owner, field, name, flags);
    else if (klass == common.bounds)
        TransferFieldInPlace<ScriptAABB>(transfer, owner, field, name, flags);
    else if (klass == common.color)
        TransferFieldInPlace<ScriptColorRGBAf>(transfer, owner, field, name, flags);
    else if (klass == common.color32)
        TransferFieldInPlace<ScriptColorRGBA32>(transfer, owner, field, name, flags);
    else if (klass == common.layerMask)
        TransferFieldInPlace<ScriptBitField>(transfer, owner, field, name, flags);
    else if (mono_class_is_enum(klass))
    {
        // The field's own memory holds the underlying number, so the enum is transferred in place
        // as that number. Any other base type than byte or int is logged and leaves no node.
        MonoType* baseType = mono_class_enum_basetype(klass);
        const int baseCode = mono_type_get_type(baseType);
        if (baseCode == kTypeU1)
        {
            TransferFieldInPlace<uint8_t>(transfer, owner, field, name, flags);
            transfer.Align();
        }
        else if (baseCode == kTypeI4)
            TransferFieldInPlace<int32_t>(transfer, owner, field, name, flags);
        else
            LogUnsupportedEnumField(fieldType, info.klass, name);
    }
}
}

namespace ScriptFieldTransfer
{
// A field of the class takes part in serialization: not static, read-only or marked not
// serialized, and public unless the class or the field asks for its private fields.
inline bool IsTransferredField(MonoClass* klass, MonoClassField* field, bool transferPrivate, const CommonScriptingClasses& common)
{
    const int fieldFlags = (int)mono_field_get_flags(field);
    // Tested before everything else, so neither attribute can bring such a field back. Flags 0x21,
    // private and read-only, are refused here, while 0x01 goes on to the access test.
    if ((fieldFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    // Compared as a number after masking, since the access levels share bits.
    const int access = fieldFlags & kFieldAccessMask;
    if ((access == kFieldPrivate || access == kFieldAssembly || access == kFieldFamilyOrAssembly || access == kFieldFamily)
        && !transferPrivate && !HasSerializeField(klass, field, common))
        return false;
    return true;
}

// Whether an instance of the class stores any field, its ancestors' included: an array of a
// class that stores none takes no bytes per element.
inline bool StoresAnyField(MonoClass* klass, const CommonScriptingClasses& common)
{
    // Climbs the same ancestors and stops at the same two classes as TransferScriptData. If one
    // changes, the other must follow, or the count check for arrays would judge elements by
    // different fields than the walk visits.
    for (MonoClass* at = klass; at != nullptr && at != common.monoBehaviour && at != common.scriptableObject; at = mono_class_get_parent(at))
    {
        // Asked again for each class, because the answer for a derived class does not apply to its
        // ancestors' fields.
        const bool transferPrivate = HasSerializePrivateVariables(at, common);
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(at, &iterator))
        {
            if (IsTransferredField(at, field, transferPrivate, common))
                return true;
        }
    }
    return false;
}
}

template<class TransferFunction>
void TransferScriptData(TransferScriptInstance& info, TransferFunction& transfer)
{
    using namespace ScriptFieldTransfer;
    const CommonScriptingClasses& common = *info.commonClasses;

    // Ancestors first, the most distant first; script components and scriptable objects stop
    // the climb, their own fields are engine data.
    MonoClass* parent = mono_class_get_parent(info.klass);
    // With C derived from B, B from A and A from the script component class, the fields come in
    // the order A, B, C. Each call handles its parent before its own fields, and the order is part
    // of the stored layout.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject)
    {
        // A copy, so the caller's class and private setting stay intact for its own fields below.
        // Instance and depth are carried over unchanged: inheritance does not count as nesting.
        TransferScriptInstance base = info;
        base.klass = parent;
        base.transferPrivate = HasSerializePrivateVariables(parent, common);
        // If the depth limit ends an ancestor's level early, only that level stops. Nothing is
        // reported back, and the fields of this class are still visited.
        TransferScriptData(base, transfer);
    }

    MonoObject* owner = info.instance;
    void* iterator = nullptr;
    bool completed = true;
    // The fields come in the order the runtime lists them, which streamed data without names
    // depends on. Skipped fields leave no trace, so changing the rules for taking part changes the
    // layout.
    while (MonoClassField* field = mono_class_get_fields(info.klass, &iterator))
    {
        if (!IsTransferredField(info.klass, field, info.transferPrivate, common))
            continue;

        MonoType* fieldType = mono_field_get_type(field);
        const int typeCode = mono_type_get_type(fieldType);
        const char* name = mono_field_get_name(field);
        // Type codes without a case get no node, and the walk moves on to the next field.
        switch (typeCode)
        {
            case kTypeBoolean:
                TransferFieldInPlace<uint8_t>(transfer, owner, field, name, kScriptBoolFieldMetaFlag);
                // The value is a single byte, so the stream is padded before the next field. The
                // same holds for byte fields and byte enums.
                transfer.Align();
                break;
            case kTypeU1:
                TransferFieldInPlace<uint8_t>(transfer, owner, field, name, kScriptFieldMetaFlag);
                transfer.Align();
                break;
            case kTypeI4: TransferFieldInPlace<int32_t>(transfer, owner, field, name, kScriptFieldMetaFlag); break;
            case kTypeR4: TransferFieldInPlace<float>(transfer, owner, field, name, kScriptFieldMetaFlag); break;
            case kTypeR8: TransferFieldInPlace<double>(transfer, owner, field, name, kScriptFieldMetaFlag); break;
            case kTypeString: TransferString(owner, field, name, transfer, kScriptFieldMetaFlag); break;
            case kTypeValueType: TransferValueTypeField(owner, field, name, fieldType, info, transfer); break;
            case kTypeClass:
                // The only case that can end the level. False means the depth limit was reached,
                // not that this field failed.
                completed = TransferClassField(owner, field, name, mono_class_from_mono_type(fieldType), info, transfer);
                break;
            // Lists arrive as generic instances. They share the array path because
            // PrepareArrayTransfer reduces a list to its backing array.
            case kTypeGenericInst:
            case kTypeSZArray:
                TransferFieldOfTypeArray(owner, field, name, info, transfer, fieldType, typeCode, kScriptFieldMetaFlag);
                break;
            default:
                break;
        }
        // Leaves the rest of this level untransferred and also skips the final step below.
        if (!completed)
            return;
    }

    // The reading walks end with the GUI style's Apply; the remapper only when it writes back.
    if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && transfer.IsReadingPPtr()))
        ApplyScriptDataModified(info);
}

// Arrays of nested instances: an element count, then each element's fields; the type tree
// describes one element walked without an object. Transfer functions that find fields by name
// overload TransferArrayOfScriptInstances for themselves.
template<class TransferFunction>
void TransferArrayOfScriptInstances(TransferArrayScriptInstance& array, TransferScriptInstance& element, TransferFunction& transfer)
{
    // The element has no instance here, so the walk describes its fields from temporaries and
    // unstored objects. One element is enough, as all have the same class.
    if constexpr (ScriptFieldTransfer::IsProxy<TransferFunction>())
    {
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
    }
    else
    {
        // Counts only the used part of a list. When reading, this value is overwritten by the
        // stored count on the next line.
        int32_t count = array.GetLength();
        transfer.TransferBasicData(count);
        if (transfer.IsReading())
        {
            // An element that stores a field takes at least a byte; one that stores none counts
            // against the cap on empty elements.
            if constexpr (requires(TransferFunction& reader) { reader.GetCache().CheckStoredCount(int64_t(0), size_t(1)); })
            {
                const size_t elementBytes = ScriptFieldTransfer::StoresAnyField(element.klass, *element.commonClasses) ? 1 : 0;
                // A refused count is treated as 0: the array ends up empty and no element is made,
                // instead of allocating for a number the data cannot back.
                if (!transfer.GetCache().CheckStoredCount(count, elementBytes))
                    count = 0;
            }
            // Has to precede the loop, because GetOrCreateElement gives null beyond the array's
            // length. For a list with a backing array of 8 and a count of 5, reading 6 elements
            // keeps the array, while reading 3 replaces it with a new array of 3. A negative count
            // gives an empty array, and the loop does not run.
            array.Resize(count);
        }
        for (int32_t i = 0; i < count; ++i)
        {
            // The one record is reused and only its instance changes. Missing elements are created
            // when writing too, so a null element is stored with the values of a newly constructed
            // object and no longer null in the script.
            element.instance = array.GetOrCreateElement(i);
            if (element.instance != nullptr)
                TransferScriptData(element, transfer);
        }
    }
}

template<class TransferFunction>
void TransferArrayScriptInstance::Transfer(TransferFunction& transfer)
{
    TransferScriptInstance element;
    element.klass = elementClass;
    // Looked up once for the whole array, since every element is walked as the declared element
    // class.
    element.transferPrivate = HasSerializePrivateVariables(elementClass, *commonClasses);
    element.commonClasses = commonClasses;
    // Already one more than the level holding the array, so it is not raised again here.
    element.depth = depth;
    TransferArrayOfScriptInstances(*this, element, transfer);
}

template<class TransferFunction>
void MonoBehaviour::TransferWithInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass)
{
    // Without the manager there are no common classes to compare against, so nothing is
    // transferred.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return;
    // Lives until the function returns and so covers the whole walk, including the script objects
    // and arrays it creates.
    const MonoDomainAllocationRootScope domainRoot;
    // The walk asks the runtime about classes, fields and attributes at every field, some of which
    // wait for the runtime's locks, and reads and writes the script heap: it runs in the running
    // state. Object look-ups and loads step back out (TransferPPtrToMonoObjectUnChecked,
    // TransferReferenceNode).
    InScriptRunningState([&] {
        TransferScriptInstance info;
        // May be null, in which case the walk only describes the layout of the class.
        info.instance = instance;
        info.klass = klass;
        // Every nested level and array record passes this pointer on without copying the classes,
        // so they must stay in place until the walk has ended.
        info.commonClasses = &manager->GetCommonClasses();
        info.transferPrivate = HasSerializePrivateVariables(klass, *info.commonClasses);
        info.depth = 0;
        TransferScriptData(info, transfer);
    });
}
