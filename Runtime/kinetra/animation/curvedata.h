// kinetra::animation::Clip: the evaluation form of an animation clip's float curves, split into a
// streamed, a dense and a constant part, with its per-instance memory (the key cache) and output.
// Curves are numbered across the parts: the S streamed curves, then the D dense ones, then the C
// constant ones; an output holds the values in that order.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/animation/constantclip.h"
#include "Runtime/kinetra/animation/denseclip.h"
#include "Runtime/kinetra/animation/streamedclip.h"

namespace kinetra
{
struct ValueArrayConstant;

namespace animation
{
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    // What each curve drives, set by the clip's producer; sampling does not read it.
    OffsetPtr<ValueArrayConstant> m_Binding;

    DECLARE_SERIALIZE(Clip)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
        TRANSFER(m_Binding);
    }
};

struct ClipMemory
{
    StreamedClipMemory m_StreamedClipCache;
    // How many constant values an evaluation writes, at most C.
    int32_t m_ConstantClipValueCount = 0;
};

struct ClipInput
{
    float m_Time = 0;
};

struct ClipOutput
{
    // One value per evaluated curve; null when there are none.
    float* m_Values = nullptr;
};

// S + D + C of the clip.
uint32_t GetClipCurveCount(const Clip& clip);

// An empty clip (every count, time and pointer zero) for a producer to fill.
Clip* CreateClipSimple(uint32_t curveCount, memory::Allocator& allocator);
// Frees the three parts' arrays, then the record; the binding is the producer's.
void DestroyClip(Clip* clip, memory::Allocator& allocator);

ClipOutput* CreateClipOutput(const Clip& clip, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(int32_t valueCount, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// A memory that evaluates every curve of the clip.
ClipMemory* CreateClipMemory(const Clip& clip, memory::Allocator& allocator);
// A memory that evaluates the first valueCount curves: the streamed and dense ones always, and
// valueCount − S − D constant ones (none below, C at most).
ClipMemory* CreateClipMemory(const Clip& clip, int32_t valueCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);

// The values of every curve the memory evaluates at the input's time, from the output's first value.
void EvaluateClip(const Clip& clip, const ClipInput& input, ClipMemory& memory, ClipOutput& output);
// One curve's value at the input's time; a streamed curve seeks the key cache.
float EvaluateClipAtIndex(const Clip& clip, const ClipInput& input, ClipMemory& memory, uint32_t index);
// The values of count curves at the input's time, curve indices[i] into values[i], the key cache
// sought once; an index below 0 leaves its value as it was.
void EvaluateClipAtIndices(const Clip& clip, const ClipInput& input, ClipMemory& memory, const int32_t* indices, uint32_t count, float* values);

// The checks a clip from data passes before it is evaluated: the key stream, the dense samples,
// the binding, and a curve count that outputs can hold. A bad clip gets an error naming the owner
// and false.
bool ValidateClip(const Clip& clip, const char* ownerName);
}
}
