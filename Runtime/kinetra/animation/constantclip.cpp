// The constant part of a clip.
#include "Runtime/kinetra/animation/constantclip.h"

#include <cstring>

#include "Runtime/kinetra/memory/blobarray.h"

namespace kinetra
{
namespace animation
{
// Keeps one float per constant curve in a blob array that the clip owns from creation to
// destruction, and samples by plain copy or lookup, since such curves do not depend on time.
bool CreateConstantClip(ConstantClip& clip, uint32_t count, memory::Allocator& allocator)
{
    return memory::AllocateBlobArray(count, alignof(float), clip.dataSize, clip.data, allocator);
}

void DestroyConstantClip(ConstantClip& clip, memory::Allocator& allocator)
{
    memory::FreeBlobArray(clip.dataSize, clip.data, allocator);
}

void SampleClip(const ConstantClip& clip, uint32_t count, float* output)
{
    // Without constants the data pointer may be null, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        memcpy(output, clip.data.Get(), count * sizeof(float));
}

float SampleClipAtIndex(const ConstantClip& clip, int32_t index)
{
    // The index counts from the first constant and is not range-checked here.
    return clip.data[index];
}
}
}
