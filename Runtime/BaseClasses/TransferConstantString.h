// Transfers an interned name as an ordinary string: written from the interned text, read into a
// temporary string and interned again under the owner's memory label.
#pragma once

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

template<class TransferFunction>
void TransferConstantString(ConstantString& constantString, const char* name, TransferMetaFlags metaFlags, MemLabelId label, TransferFunction& transfer)
{
    KorvaStr text { KorvaStr::allocator_type(MemLabelId(kMemTempAllocId)) };
    if (!transfer.IsReading())
        text = constantString.c_str();
    transfer.Transfer(text, name, metaFlags);
    if (transfer.IsReading())
        constantString.assign(text.c_str(), label);
}
