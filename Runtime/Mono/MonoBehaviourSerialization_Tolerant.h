// The script field walk's forms for the tolerant reader (SafeBinaryRead) and the reference
// remapper (RemapPPtrTransfer), over the contract of those transfer functions. The .cpp that
// instantiates the walk for them includes this header; the rest of the walk is shared
// (MonoBehaviourSerializationImpl.h) and finds these overloads by argument lookup.
#pragma once

#include <type_traits>

#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// The field looked up by name and expected type: absent, or stored under a type name that is
// neither accepted for it nor has a converter, it is not read and the caller keeps its value.
// The walk's own records (arrays, nested instances) are never handed to a converter, which
// would write a value of another type into them.
template<class T>
bool TransferNamedField(SafeBinaryRead& transfer, T& data, const char* name, const char* typeName, int)
{
    ConversionFunction* converter = nullptr;
    const int match = transfer.BeginTransfer(name, typeName, &converter);
    if (match == SafeBinaryRead::kNotFound)
        return false;
    bool read = false;
    if (match > 0)
    {
        SerializeTraits<T>::Transfer(data, transfer);
        read = true;
    }
    else if constexpr (!requires { T::kScriptFieldRecord; })
    {
        if (converter != nullptr)
            read = converter(&data, transfer);
    }
    transfer.EndTransfer();
    return read;
}

// The stored "Array" of the field's node: its size, then each element as its own "data" node,
// which the reader positions by walking the stored elements (fixed-size ones arithmetically).
inline void TransferArrayOfScriptInstances(TransferArrayScriptInstance& array, TransferScriptInstance& element, SafeBinaryRead& transfer)
{
    int32_t count = 0;
    // The stored count is bounded by the bytes left.
    if (!transfer.BeginArrayTransfer("Array", "Array", count))
        return;
    array.Resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const int found = transfer.BeginTransfer("data", TransferScriptInstance::GetTypeString());
        if (found == SafeBinaryRead::kNotFound)
            break;
        element.instance = array.GetOrCreateElement(i);
        if (found > 0 && element.instance != nullptr)
            TransferScriptData(element, transfer);
        transfer.EndTransfer();
    }
    transfer.EndArrayTransfer();
}

// Every element of the current length, created when null, walked with the script-field flag.
inline void TransferArrayOfScriptInstances(TransferArrayScriptInstance& array, TransferScriptInstance& element, RemapPPtrTransfer& transfer)
{
    transfer.PushMetaFlag((TransferMetaFlags)kScriptFieldMetaFlag);
    const int32_t count = array.GetLength();
    for (int32_t i = 0; i < count; ++i)
    {
        element.instance = array.GetOrCreateElement(i);
        if (element.instance != nullptr)
            TransferScriptData(element, transfer);
    }
    transfer.PopMetaFlag();
}
