// The constant part of a clip: one value per curve.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace kinetra
{
namespace memory
{
class Allocator;
}

namespace animation
{
struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;

    DECLARE_SERIALIZE(ConstantClip)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(dataSize, data);
    }
};

// Room for count values, which the caller fills (none for 0); false, the part left empty, when
// the allocator fails.
bool CreateConstantClip(ConstantClip& clip, uint32_t count, memory::Allocator& allocator);
void DestroyConstantClip(ConstantClip& clip, memory::Allocator& allocator);

// The first count values.
void SampleClip(const ConstantClip& clip, uint32_t count, float* output);
float SampleClipAtIndex(const ConstantClip& clip, int32_t index);
}
}
