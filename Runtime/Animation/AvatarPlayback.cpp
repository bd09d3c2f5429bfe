// The recorder's frame list: ring or unbounded recording, lookup by time.
#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/avatarmemory.h"

// Stores copies of an avatar's memory in frame order and finds them again by time. Init picks the
// mode and has to come before RecordFrame, which writes one slot past the cursor and makes that
// slot the newest frame. PlayFrame leaves the cursor on the frame it finds, so a later recording
// carries on from there. The stored blocks belong to the list, and a pointer from PlayFrame lasts
// only until its slot is released or overwritten.
AvatarPlayback::AvatarPlayback(const MemLabelId& label)
    : m_Frames(label)
    , m_FrameCapacity(-1)
    , m_StartIndex(-1)
    , m_StopIndex(-1)
    , m_CursorIndex(-1)
    , m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::ReleaseFrame(AvatarFrame& frame)
{
    if (frame.m_Memory != nullptr)
        m_Allocator.Deallocate(frame.m_Memory);
    // Nulling the pointer makes a second release do nothing; RecordFrame depends on this when a
    // full ring releases the same slot twice.
    frame.m_Memory = nullptr;
}

void AvatarPlayback::Clear()
{
    for (AvatarFrame& frame : m_Frames)
        ReleaseFrame(frame);
    m_Frames.clear_dealloc();
}

void AvatarPlayback::Init(int frameCount)
{
    Clear();
    if (frameCount <= 0)
        m_FrameCapacity = 0;
    else
    {
        if (frameCount > kMaxFrameCount)
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.");
        const int32_t count = frameCount < kMaxFrameCount ? frameCount : kMaxFrameCount;
        m_Frames.resize_initialized((size_t)count, AvatarFrame());
        m_FrameCapacity = count;
    }
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

int AvatarPlayback::NextIndex(int index) const
{
    // An index of -1 gives 0 in both modes, so the first frame lands in slot 0; with a capacity of
    // 3, index 2 wraps to 0.
    return m_FrameCapacity > 0 ? (index + 1) % m_FrameCapacity : index + 1;
}

void AvatarPlayback::RecordFrame(float deltaTime, const kinetra::animation::AvatarMemory* memory)
{
    if (m_FrameCapacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    if (memory == nullptr)
        return;
    // Read before the cursor moves, since the new time is the cursor frame's time plus deltaTime.
    // The first frame ignores deltaTime and sits at 0.
    const float time = m_StartIndex == -1 ? 0.0f : FrameTime(m_CursorIndex) + deltaTime;
    size_t size = 0;
    kinetra::animation::AvatarMemory* copy = CopyBlob(*const_cast<kinetra::animation::AvatarMemory*>(memory), m_Allocator, size);

    m_CursorIndex = NextIndex(m_CursorIndex);
    if (m_CursorIndex == m_StartIndex)
    {
        // The ring is full: the oldest frame gives way.
        ReleaseFrame(m_Frames[(size_t)m_CursorIndex]);
        m_StartIndex = NextIndex(m_StartIndex);
    }
    else if (m_StartIndex == -1)
        m_StartIndex = 0;
    m_StopIndex = m_CursorIndex;

    const AvatarFrame frame { copy, time };
    if ((size_t)m_CursorIndex < m_Frames.size())
    {
        // The slot may still hold a frame that was left behind when playback moved the cursor
        // back.
        ReleaseFrame(m_Frames[(size_t)m_CursorIndex]);
        m_Frames[(size_t)m_CursorIndex] = frame;
    }
    else
        m_Frames.push_back(frame);
}

const kinetra::animation::AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime)
{
    if (m_StartIndex == -1)
        return nullptr;
    int32_t result = m_StopIndex;
    int32_t previous = m_StartIndex;
    // Walks in recording order, not slot order. With frames at 0, 0.1 and 0.2, time 0.15 stops at
    // 0.2 and returns the one before it.
    for (int32_t index = m_StartIndex;; index = NextIndex(index))
    {
        if (m_Frames[(size_t)index].m_Time > time)
        {
            result = previous;
            break;
        }
        previous = index;
        if (index == m_StopIndex)
            break;
    }
    frameTime = m_Frames[(size_t)result].m_Time;
    m_CursorIndex = result;
    return m_Frames[(size_t)result].m_Memory;
}

float AvatarPlayback::FrameTime(int32_t index) const
{
    if (m_CursorIndex == -1 || index < 0 || (size_t)index >= m_Frames.size())
        return -1.0f;
    return m_Frames[(size_t)index].m_Time;
}

float AvatarPlayback::StartTime() const
{
    return FrameTime(m_StartIndex);
}

float AvatarPlayback::StopTime() const
{
    return FrameTime(m_StopIndex);
}

float AvatarPlayback::CursorTime() const
{
    return FrameTime(m_CursorIndex);
}
