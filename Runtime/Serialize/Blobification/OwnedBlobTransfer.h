// The constant blob an asset owns (a clip's muscle clip, a controller's constant): read straight
// into the asset's chained allocator, with a first block reserved from the size stored in front
// of it. The reservation may not exceed what the bytes still in the stream can fill, so that a
// size from bad data cannot make a reader reserve as it likes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

class ProxyTransfer;
class RemapPPtrTransfer;

// At most expansion bytes of memory per stored byte left, plus overhead; no limit for writers
// and for transfers that read no stream.
template<class TransferFunction>
size_t BlobReservationLimit(TransferFunction& transfer, size_t expansion, size_t overhead)
{
    if constexpr (requires { transfer.GetCache().GetBytesLeft(); })
    {
        if (!transfer.IsReading())
            return SIZE_MAX;
        const size_t left = transfer.GetCache().GetBytesLeft();
        return left > (SIZE_MAX - overhead) / expansion ? SIZE_MAX : left * expansion + overhead;
    }
    else
        return SIZE_MAX;
}

// Whether the transfer's read ran short or met data it could not place.
template<class TransferFunction>
bool BlobReadFailed(TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidReadFail(); })
        return transfer.DidReadFail();
    else
        return false;
}

// Visits the asset's constant under name with the allocator as the transfer's user data, so that
// every array and pointee under it comes from there. A missing constant is created first (a read
// that cannot have one fails); the type tree describes a default constant; the remapper skips it,
// since constants hold no references. reserve bytes are reserved first when there is no constant.
template<class T, class TransferFunction>
void TransferOwnedBlob(TransferFunction& transfer, T*& constant, kinetra::memory::ChainedAllocator& allocator, size_t reserve, size_t alignment,
    const char* name)
{
    if (constant == nullptr && reserve != 0)
        allocator.Reserve(reserve);
    void* const previousUserData = transfer.GetUserData();
    transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&allocator));
    if constexpr (std::is_same<TransferFunction, ProxyTransfer>::value)
    {
        T defaultConstant;
        transfer.Transfer(defaultConstant, name);
    }
    else if constexpr (!std::is_same<TransferFunction, RemapPPtrTransfer>::value)
    {
        if (constant == nullptr)
            constant = allocator.Construct<T>(alignment);
        if (constant != nullptr)
            transfer.Transfer(*constant, name);
        else if (transfer.IsReading())
            FailBlobRead(transfer);
        else
        {
            T defaultConstant;
            transfer.Transfer(defaultConstant, name);
        }
    }
    transfer.SetUserData(previousUserData);
}
