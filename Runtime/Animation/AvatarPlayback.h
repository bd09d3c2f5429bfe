// AvatarPlayback: an Animator's recording of its avatar memory, one single-block copy per frame
// with the scaled time since the first frame, in a ring of up to 10000 frames or an unbounded
// list. The Animator records after each write and restores a frame by time for playback.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"

namespace kinetra
{
namespace animation
{
struct AvatarMemory;
}
}

struct AvatarFrame
{
    // A single-block copy owned by the recorder; null in a slot not written yet.
    kinetra::animation::AvatarMemory* m_Memory = nullptr;
    float m_Time = 0.0f;
};

class AvatarPlayback
{
public:
    static const int32_t kMaxFrameCount = 10000;

    explicit AvatarPlayback(const MemLabelId& label);
    ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Drops every frame; frameCount <= 0 records without limit, larger counts are clamped.
    void Init(int frameCount);
    void RecordFrame(float deltaTime, const kinetra::animation::AvatarMemory* memory);
    // The latest frame at or before time, clamped to the first and last; null when empty.
    const kinetra::animation::AvatarMemory* PlayFrame(float time, float& frameTime);
    int NextIndex(int index) const;
    // -1 while nothing is recorded.
    float StartTime() const;
    float StopTime() const;
    float CursorTime() const;
    void Clear();

    int32_t GetFrameCapacity() const { return m_FrameCapacity; }
    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetStopIndex() const { return m_StopIndex; }
    int32_t GetCursorIndex() const { return m_CursorIndex; }
    const dynamic_array<AvatarFrame>& GetFrames() const { return m_Frames; }

private:
    float FrameTime(int32_t index) const;
    void ReleaseFrame(AvatarFrame& frame);

    dynamic_array<AvatarFrame> m_Frames;
    // -1 until the first Init, 0 unbounded, else the ring size.
    int32_t m_FrameCapacity;
    int32_t m_StartIndex;
    int32_t m_StopIndex;
    int32_t m_CursorIndex;
    kinetra::memory::KinetraAllocator m_Allocator;
};
