// TransferBase: the parts of the transfer contract that every transfer function shares: the
// instruction flags of the run, the user-data pointer and the version queries, which answer as
// for current data unless a transfer function knows the stored version.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferPPtr.h"

class TransferBase
{
public:
    int32_t GetFlags() const { return m_Flags; }
    void SetFlags(int32_t flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsReadingPPtr() const { return false; }
    bool IsWritingPPtr() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferFileReferences) != 0; }
    bool ConvertEndianess() const { return false; }

    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }

protected:
    int32_t m_Flags = 0;
    void* m_UserData = nullptr;
};
