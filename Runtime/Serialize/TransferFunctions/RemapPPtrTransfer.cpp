// The meta-flag stack of the reference remapper.
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

// Keeps one accumulated flag set per open field: PushMetaFlag stacks the union, PopMetaFlag
// returns to the enclosing set, and m_CachedMetaFlags mirrors the top for RemapInstanceID.
RemapPPtrTransfer::RemapPPtrTransfer(int32_t flags, bool readPPtrs)
    : m_ReadPPtrs(readPPtrs)
{
    m_Flags = flags;
    m_MetaFlags.reserve(4);
    m_MetaFlags.push_back(kNoTransferFlags);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    m_CachedMetaFlags = flags | m_CachedMetaFlags;
    m_MetaFlags.push_back(m_CachedMetaFlags);
}

void RemapPPtrTransfer::PopMetaFlag()
{
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
    m_CachedMetaFlags = m_MetaFlags.back();
}

void RemapPPtrTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    // Changes the top entry alone, so the matching pop drops these flags too.
    m_MetaFlags.back() = m_MetaFlags.back() | flags;
    m_CachedMetaFlags = m_MetaFlags.back();
}
