// The stored form of an object reference, shared by every transfer function that moves data:
// two int32 fields "m_FileID" and "m_PathID". With kTransferFileReferences they hold the
// reference relative to the file being read or written; otherwise the instance ID and a 0.
// A reference class (PPtr, ImmediatePtr) calls TransferPPtr(m_InstanceID, transfer) from its
// Transfer template; transfer functions that visit references differently overload it.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

template<class TransferFunction>
void TransferPPtr(int32_t& instanceID, TransferFunction& transfer)
{
    const bool fileReferences = (transfer.GetFlags() & kTransferFileReferences) != 0;
    LocalSerializedObjectIdentifier identifier;
    if (transfer.IsWriting())
    {
        if (fileReferences)
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        else
            identifier.localSerializedFileIndex = instanceID;
    }
    transfer.Transfer(identifier.localSerializedFileIndex, "m_FileID", kMetaHiddenField);
    transfer.Transfer(identifier.localIdentifierInFile, "m_PathID", kMetaHiddenField);
    if (transfer.IsReading())
    {
        if (fileReferences)
            LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
        else
            instanceID = identifier.localSerializedFileIndex;
    }
}
