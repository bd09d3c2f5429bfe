// The status word every navigation operation that can fail returns: the outcome in the high
// bits, the reason or a remark in the low bits (0x80000004 is a failure for want of memory,
// 0x40000010 a success whose result was cut short).
#pragma once

#include <cstdint>

typedef uint32_t dtStatus;

const dtStatus kDtFailure = 0x80000000u;
const dtStatus kDtSuccess = 0x40000000u;
const dtStatus kDtInProgress = 0x20000000u;

const dtStatus kDtStatusDetailMask = 0x0ffffffu;
const dtStatus kDtWrongMagic = 0x1u;
const dtStatus kDtWrongVersion = 0x2u;
// Also: no free tile slot.
const dtStatus kDtOutOfMemory = 0x4u;
// Also: a bad or stale polygon reference, or tile data that fails validation.
const dtStatus kDtInvalidParam = 0x8u;
const dtStatus kDtBufferTooSmall = 0x10u;
const dtStatus kDtOutOfNodes = 0x20u;
const dtStatus kDtPartialResult = 0x40u;

inline bool dtStatusSucceed(dtStatus status)
{
    return (status & kDtSuccess) != 0;
}

inline bool dtStatusFailed(dtStatus status)
{
    return (status & kDtFailure) != 0;
}

inline bool dtStatusInProgress(dtStatus status)
{
    return (status & kDtInProgress) != 0;
}

inline bool dtStatusDetail(dtStatus status, dtStatus detail)
{
    return (status & detail) != 0;
}
