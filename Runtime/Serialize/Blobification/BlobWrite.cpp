// Block bookkeeping and offset-pointer writing of BlobWrite.
#include "Runtime/Serialize/Blobification/BlobWrite.h"


bool IsBuildTarget64BitBlob(int32_t platform)
{
    return platform == kBuildNoTargetPlatform || platform == 19 || platform == 22 || platform == 24 || platform == 25;
}

bool HasOffsetPtrWithDebugPtr(int32_t platform)
{
    return platform == kBuildNoTargetPlatform;
}

bool DoesBuildTargetSupportBlobification(int32_t, int32_t instructionFlags)
{
    return (instructionFlags & kTransferBlobify) != 0;
}

BlobWrite::BlobWrite(container_type& output, int32_t flags, int32_t targetPlatform)
    : m_Output(output), m_TargetPlatform(targetPlatform), m_Use64BitOffsetPtr(IsBuildTarget64BitBlob(targetPlatform)),
      m_Sizes(IsBuildTarget64BitBlob(targetPlatform), HasOffsetPtrWithDebugPtr(targetPlatform))
{
    m_Flags = flags;
}

void BlobWrite::Push(size_t size, void* source, size_t alignment)
{
    const size_t start = BlobSize::AlignUp(m_Output.size(), alignment);
    TypeContext context = { start, 0, source, size };
    m_Context.push_back(context);
    m_Output.resize_initialized(start + size, 0);
    m_HasNewBlock = false;
}

void BlobWrite::TransferPtrImpl(bool hasTarget, void* reduceCopy, size_t targetAlignment)
{
    m_HasNewBlock = hasTarget;
    if (hasTarget && ReduceCopyImpl(reduceCopy, targetAlignment))
        return;
    TypeContext& context = m_Context.back();
    const size_t fieldOffset = context.start + context.position;
    const size_t targetOffset = BlobSize::AlignUp(m_Output.size(), targetAlignment);
    WritePtrValueAtLocation(fieldOffset, hasTarget ? (int64_t)targetOffset - (int64_t)fieldOffset : 0);
    context.position += m_Sizes.GetOffsetPtrSize();
}

bool BlobWrite::ReduceCopyImpl(void*, size_t)
{
    return false;
}

void BlobWrite::WritePtrValueAtLocation(size_t offset, int64_t value)
{
    if (m_Use64BitOffsetPtr)
    {
        if (m_SwapEndian)
            SwapEndianBytes(value);
        memcpy(m_Output.data() + offset, &value, 8);
    }
    else
    {
        int32_t narrow = (int32_t)value;
        if (m_SwapEndian)
            SwapEndianBytes(narrow);
        memcpy(m_Output.data() + offset, &narrow, 4);
    }
}
