// The Animator's recorder modes: recording a frame of its avatar memory after each write,
// restoring a frame by time for playback, and rewinding by itself at a negative speed. The
// avatar memory becomes one block first, so that a frame can be copied over it in place.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/memory/inplaceallocator.h"

bool Animator::IsAutoPlayingBack() const
{
    return m_RecorderMode == kRecorderRecord && m_Speed < 0.0f;
}

kinetra::memory::Allocator& Animator::PlaybackBlockAllocator()
{
    return m_PlaybackBlockAllocator != nullptr ? *m_PlaybackBlockAllocator : m_KinetraAllocator;
}

void Animator::ReleasePlaybackBlock(kinetra::animation::AvatarMemory* block)
{
    if (block != nullptr)
        m_KinetraAllocator.Deallocate(block);
}

namespace
{
// The avatar memory in either form: one block, or the tree the data set was built with.
void DestroyAvatarMemoryOfSet(KinetraDataSet& set, kinetra::memory::Allocator& allocator)
{
    if (set.m_AvatarMemorySize != 0)
        allocator.Deallocate(set.m_AvatarMemory);
    else
    {
        kinetra::animation::DestroyControllerMemory(set.m_ControllerMemory, allocator);
        kinetra::animation::DestroyAvatarMemory(set.m_AvatarMemory, allocator);
    }
    set.m_AvatarMemory = nullptr;
    set.m_ControllerMemory = nullptr;
}

void AdoptBlock(KinetraDataSet& set, kinetra::animation::AvatarMemory* block, size_t size)
{
    set.m_AvatarMemory = block;
    set.m_AvatarMemorySize = size;
    // The parameter and state queries reach the controller memory through the set.
    set.m_ControllerMemory = block->m_ControllerMemory.Get();
}
} // namespace

void Animator::PrepareForPlayback()
{
    KinetraDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarMemory == nullptr || set.m_AvatarMemorySize != 0)
        return;
    size_t size = 0;
    kinetra::animation::AvatarMemory* copy = CopyBlob(*set.m_AvatarMemory, PlaybackBlockAllocator(), size);
    // Without a block the tree stays in use.
    if (copy == nullptr)
        return;
    DestroyAvatarMemoryOfSet(set, m_KinetraAllocator);
    AdoptBlock(set, copy, size);
}

bool Animator::CopyFrameIntoAvatarMemory(const kinetra::animation::AvatarMemory& frame)
{
    KinetraDataSet& set = m_AvatarDataSet;
    kinetra::animation::AvatarMemory& source = const_cast<kinetra::animation::AvatarMemory&>(frame);
    size_t size = 0;
    if (set.m_AvatarMemory != nullptr && set.m_AvatarMemorySize != 0)
    {
        // Over the current block when the frame fits.
        kinetra::memory::InPlaceAllocator inPlace(set.m_AvatarMemory, (size_t)set.m_AvatarMemorySize);
        if (kinetra::animation::AvatarMemory* block = CopyBlob(source, inPlace, size))
        {
            AdoptBlock(set, block, size);
            return true;
        }
    }
    // A new block, swapped in only once the copy is complete: on failure the current memory stays.
    kinetra::animation::AvatarMemory* block = CopyBlob(source, PlaybackBlockAllocator(), size);
    if (block == nullptr)
        return false;
    DestroyAvatarMemoryOfSet(set, m_KinetraAllocator);
    AdoptBlock(set, block, size);
    return true;
}

void Animator::SetPlaybackTimeInternal(float time)
{
    float frameTime = 0.0f;
    const kinetra::animation::AvatarMemory* frame = m_AvatarPlayback.PlayFrame(time, frameTime);
    if (frame == nullptr)
    {
        WarningStringIfLoggingActive("Can't playback from recorder, no recorded data found");
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    if (frameTime > time)
        WarningStringIfLoggingActive(IsAutoPlayingBack() ? "Cannot rewind Animator Recorder anymore. No more recorded data"
                                                         : "Animator Recorder does not have recorded data at given time");
    else if (time > m_AvatarPlayback.StopTime())
        WarningStringIfLoggingActive("Animator Recorder does not have recorded data at given time, Animator will update based on current AnimatorParameters");

    PrepareForPlayback();
    m_PlaybackTime = time;
    if (m_AvatarDataSet.m_AvatarMemory == nullptr || !CopyFrameIntoAvatarMemory(*frame))
    {
        WarningStringIfLoggingActive("Can't playback from recorder, cannot allocate memory for recorded data.");
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    m_PlaybackDeltaTime = time - frameTime;
}

void Animator::Record(float deltaTime)
{
    if (m_RecorderMode == kRecorderRecord && m_Speed >= 0.0f)
        m_AvatarPlayback.RecordFrame(deltaTime * m_Speed, m_AvatarDataSet.m_AvatarMemory);
}

void Animator::StartRecording(int frameCount)
{
    PrepareForPlayback();
    if (m_RecorderMode == kRecorderPlayback)
    {
        WarningStringIfLoggingActive("Can't call StartRecording while in playback mode. You must call StopPlayback.");
        return;
    }
    m_AvatarPlayback.Init(frameCount);
    m_RecorderMode = kRecorderRecord;
}

void Animator::StopRecording()
{
    m_RecorderMode = kRecorderOff;
}

void Animator::StopPlayback()
{
    m_RecorderMode = kRecorderOff;
}

void Animator::StartPlayback()
{
    if (m_RecorderMode == kRecorderRecord)
    {
        WarningStringIfLoggingActive("Can't call StartPlayback while in record mode. You must call StopRecording.");
        return;
    }
    m_RecorderMode = kRecorderPlayback;
}

float Animator::GetPlaybackTime() const
{
    if (m_RecorderMode == kRecorderPlayback)
        return m_PlaybackTime;
    WarningStringIfLoggingActive("Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before.");
    return -1.0f;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        SetPlaybackTimeInternal(time);
    else
        WarningStringIfLoggingActive("Can't call SetPlaybackTime while not in playback mode. You must call StartPlayback before.");
}
