// The script field walk's forms for the tolerant reader (SafeBinaryRead) and the reference
// remapper (RemapPPtrTransfer), over the contract of those transfer functions. The .cpp that
// instantiates the walk for them includes this header after theirs; the rest of the walk is
// shared (MonoBehaviourSerializationImpl.h).
#pragma once

#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// Absent fields keep their values: strings, references and arrays of strings and references are
// stored only when the field was present. Found by argument lookup from the shared walk.
inline bool DidReadField(SafeBinaryRead& transfer) { return transfer.DidReadLastField(); }

// The stored "Array" of the field's node: its size, then each element as its own "data" node,
// which the reader positions by walking the stored elements (fixed-size ones arithmetically).
inline void TransferArrayOfScriptInstances(TransferArrayScriptInstance& array, TransferScriptInstance& element, SafeBinaryRead& transfer)
{
    int32_t count = 0;
    if (!transfer.BeginArrayTransfer("Array", "Array", count))
        return;
    if (!transfer.GetCache().CheckStoredCount(count, 1))
        count = 0;
    array.Resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        SafeBinaryRead::ConversionFunction* converter = nullptr;
        const int found = transfer.BeginTransfer("data", TransferScriptInstance::GetTypeString(), &converter);
        if (found == 0)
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
