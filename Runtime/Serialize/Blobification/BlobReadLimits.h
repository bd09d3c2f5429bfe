// Limits for readers that reserve memory for a blob from a size stored in front of it: the
// reservation may not exceed what the bytes still in the stream can fill, so that a size from
// bad data cannot make a reader reserve as it likes.
#pragma once

#include <cstddef>
#include <cstdint>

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
