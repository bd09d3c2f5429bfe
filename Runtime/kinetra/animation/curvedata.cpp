// Clips: their creation and destruction, their per-instance records and the evaluation of the
// three parts into one output.
#include "Runtime/kinetra/animation/curvedata.h"

#include <cstdint>
#include <limits>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra
{
namespace animation
{
// Builds, checks and evaluates clips whose curves lie in three parts, numbered through them in a
// fixed order. A clip from data is validated first, then gets a memory and an output, and can then
// be evaluated at one time after another. Evaluation writes the parts back to back into the
// output, which needs room for as many values as the memory selects. The memory's key cache
// carries the streamed position from one call to the next, so instances playing at different times
// each want their own. Evaluation by index uses the same numbering but reads single curves.
uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
}

Clip* CreateClipSimple(uint32_t, memory::Allocator& allocator)
{
    return allocator.Construct<Clip>(alignof(Clip));
}

void DestroyClip(Clip* clip, memory::Allocator& allocator)
{
    if (clip == nullptr)
        return;
    // The arrays go first because the pointers to them live inside the record.
    DestroyStreamedClip(clip->m_StreamedClip, allocator);
    DestroyDenseClip(clip->m_DenseClip, allocator);
    DestroyConstantClip(clip->m_ConstantClip, allocator);
    allocator.Deallocate(clip);
}

ClipOutput* CreateClipOutput(const Clip& clip, memory::Allocator& allocator)
{
    return CreateClipOutput((int32_t)GetClipCurveCount(clip), allocator);
}

ClipOutput* CreateClipOutput(int32_t valueCount, memory::Allocator& allocator)
{
    ClipOutput* output = allocator.Construct<ClipOutput>();
    if (output == nullptr)
        return nullptr;
    // A count of zero or less leaves m_Values null, and the creation still succeeds.
    if (valueCount > 0)
    {
        output->m_Values = allocator.ConstructArray<float>((size_t)valueCount, alignof(float));
        if (output->m_Values == nullptr)
        {
            // The record is given back, so that a failed creation leaves nothing allocated.
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Values != nullptr)
        allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

ClipMemory* CreateClipMemory(const Clip& clip, memory::Allocator& allocator)
{
    return CreateClipMemory(clip, (int32_t)GetClipCurveCount(clip), allocator);
}

ClipMemory* CreateClipMemory(const Clip& clip, int32_t valueCount, memory::Allocator& allocator)
{
    ClipMemory* memory = allocator.Construct<ClipMemory>();
    if (memory == nullptr)
        return nullptr;
    if (!CreateStreamedClipMemory(clip.m_StreamedClip, memory->m_StreamedClipCache, allocator))
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    // A count beyond the clip's curves would copy constants from past the clip's array.
    const int64_t constants = (int64_t)valueCount - clip.m_StreamedClip.curveCount - clip.m_DenseClip.m_CurveCount;
    // The subtraction runs in 64 bits, so a count below S + D goes negative instead of wrapping to
    // a large unsigned one. With S = 5, D = 2 and C = 4, a valueCount of 8 leaves 1 constant, 6
    // gives −1 and so none, and 20 gives 13, cut to 4.
    memory->m_ConstantClipValueCount = (int32_t)(constants < 0 ? 0 : constants > clip.m_ConstantClip.dataSize ? clip.m_ConstantClip.dataSize : constants);
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    DestroyStreamedClipMemory(memory->m_StreamedClipCache, allocator);
    allocator.Deallocate(memory);
}

void EvaluateClip(const Clip& clip, const ClipInput& input, ClipMemory& memory, ClipOutput& output)
{
    float* values = output.m_Values;
    // An empty part is skipped and takes up no slot, so the next part starts right where the last
    // one ended.
    if (clip.m_StreamedClip.curveCount > 0)
    {
        SampleClip(clip.m_StreamedClip, memory.m_StreamedClipCache, input.m_Time, values);
        values += clip.m_StreamedClip.curveCount;
    }
    if (clip.m_DenseClip.m_CurveCount > 0)
    {
        SampleClip(clip.m_DenseClip, input.m_Time, values);
        values += clip.m_DenseClip.m_CurveCount;
    }
    // The count comes from the memory, not the clip: a memory made for fewer values stops early,
    // and the slots behind keep what they held.
    if (memory.m_ConstantClipValueCount > 0)
        SampleClip(clip.m_ConstantClip, (uint32_t)memory.m_ConstantClipValueCount, values);
}

// Finds the part by taking off the counts of the parts before it. With S = 2 and D = 1, index 4
// becomes 2, which is not below 1, so constant 1 is read. The index must be below the clip's curve
// count; the memory's constant count plays no role.
float EvaluateClipAtIndex(const Clip& clip, const ClipInput& input, ClipMemory& memory, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleClipAtIndex(clip.m_StreamedClip, memory.m_StreamedClipCache, (int32_t)index, input.m_Time);
    index -= streamed;
    if (index < clip.m_DenseClip.m_CurveCount)
        return SampleClipAtIndex(clip.m_DenseClip, (int32_t)index, input.m_Time);
    return SampleClipAtIndex(clip.m_ConstantClip, (int32_t)(index - clip.m_DenseClip.m_CurveCount));
}

void EvaluateClipAtIndices(const Clip& clip, const ClipInput& input, ClipMemory& memory, const int32_t* indices, uint32_t count, float* values)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    // Done once up front, so that the streamed curves in the loop can be read straight from the
    // cached keys.
    if (streamed > 0)
        SeekClip(clip.m_StreamedClip, memory.m_StreamedClipCache, input.m_Time);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        // Has to come before the casts to unsigned, which would turn −1 into 4294967295 and send
        // it to the constant part.
        if (index < 0)
            continue;
        // Just dense and constant curves take the second branch, so no further seek happens.
        values[i] = (uint32_t)index < streamed ? SampleSeekedClipAtIndex(memory.m_StreamedClipCache, index, input.m_Time)
                                               : EvaluateClipAtIndex(clip, input, memory, (uint32_t)index);
    }
}

bool ValidateClip(const Clip& clip, const char* ownerName)
{
    // Summed in 64 bits because three 32-bit counts can wrap: 4294967295 + 1 would come out as 0
    // and pass. The limit is that of int32_t, the type in which outputs and memories take their
    // count.
    const uint64_t curveCount = (uint64_t)clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
    if (curveCount > (uint64_t)std::numeric_limits<int32_t>::max())
    {
        ErrorString(std::string("The clip of '") + ownerName + "' is invalid: " + std::to_string(curveCount) + " curves");
        return false;
    }
    // Sampling reads the array without a null check of its own, so a count without an array has to
    // be refused here.
    if (clip.m_ConstantClip.dataSize > 0 && clip.m_ConstantClip.data.IsNull())
    {
        ErrorString(std::string("The constant curves of '") + ownerName + "' are invalid: " + std::to_string(clip.m_ConstantClip.dataSize) +
            " values without their array");
        return false;
    }
    // The checks stop at the first part that fails.
    if (!ValidateStreamedClip(clip.m_StreamedClip, ownerName) || !ValidateDenseClip(clip.m_DenseClip, ownerName))
        return false;
    // A clip without a binding is valid; one that is present must pass its own check.
    return clip.m_Binding.IsNull() || ValidateValueArrayConstant(*clip.m_Binding, ownerName);
}
}
}
