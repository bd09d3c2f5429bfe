// The script float arrays of the audio callbacks: arrays of "Single", pinned by a handle so that
// the kit's threads may write through their addresses.
#include "Runtime/Audio/AudioScriptBufferManager.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Allocates in the calling thread's current domain. A thread without a domain gets null, so
// callers have to expect a null array.
ScriptingArrayPtr NewFloatArray(unsigned int length)
{
    MonoDomain* domain = mono_domain_get();
    return domain != nullptr ? mono_array_new(domain, mono_get_single_class(), length) : nullptr;
}

// The runtime keeps an array's length in the word after the object header and the bounds
// pointer, just before the elements. It is written only when it reads as the array's length
// there and the elements follow it.
uint32_t* LengthField(ScriptingArrayPtr array)
{
    uint8_t* object = reinterpret_cast<uint8_t*>(array);
    // Three pointers come before the length: 24 bytes in a 64-bit build, so the elements have to
    // begin at byte 32.
    const size_t offset = 3 * sizeof(void*);
    uint32_t stored = 0;
    memcpy(&stored, object + offset, sizeof(stored));
    const uint8_t* elements = reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(array, sizeof(float), 0));
    if (stored != mono_array_length(array) || elements != object + offset + 8)
        return nullptr;
    return reinterpret_cast<uint32_t*>(object + offset);
}
}

void AudioScriptBufferManager::PreparePCMReadArray()
{
    // The lock is needed because SharedArray may replace the array that a reader on another thread
    // is using.
    std::lock_guard<std::mutex> guard(m_PCMReadLock);
    SharedArray(m_ScriptBufferLength);
}

void AudioScriptBufferManager::PrepareDSPFilterArray()
{
    if (m_DSPFilterArray != nullptr || m_DSPFilterCapacity == 0)
        return;
    ScriptingArrayPtr array = NewFloatArray(m_DSPFilterCapacity);
    if (array == nullptr)
        return;
    // Pinning keeps the array from moving, so the address of its length word, taken next, stays
    // valid along with its elements.
    m_DSPFilterHandle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true);
    m_DSPFilterLengthField = LengthField(array);
    if (m_DSPFilterLengthField == nullptr)
        ErrorString("The script runtime's arrays are not laid out as expected: script audio filters get the whole filter buffer");
    m_DSPFilterArray = array;
}

ScriptingArrayPtr AudioScriptBufferManager::GetDSPFilterArray(unsigned int& length)
{
    if (m_DSPFilterArray == nullptr)
    {
        length = 0;
        return nullptr;
    }
    // The length word must not exceed what was allocated: with a capacity of 8192, a request for
    // 10000 gives 8192.
    if (length > m_DSPFilterCapacity)
        length = m_DSPFilterCapacity;
    if (m_DSPFilterLengthField != nullptr)
        *m_DSPFilterLengthField = length;
    return m_DSPFilterArray;
}

void AudioScriptBufferManager::Cleanup()
{
    if (m_DSPFilterArray != nullptr)
    {
        // The array gets its allocated length back while the handle still holds it, so the runtime
        // takes back the array it made.
        if (m_DSPFilterLengthField != nullptr)
            *m_DSPFilterLengthField = m_DSPFilterCapacity;
        mono_gchandle_free(m_DSPFilterHandle);
    }
    m_DSPFilterArray = nullptr;
    m_DSPFilterHandle = 0;
    m_DSPFilterLengthField = nullptr;
    std::lock_guard<std::mutex> guard(m_PCMReadLock);
    if (m_PCMReadHandle != 0)
        mono_gchandle_free(m_PCMReadHandle);
    m_PCMReadArray = nullptr;
    m_PCMReadHandle = 0;
    m_PCMReadLength = 0;
}

void AudioScriptBufferManager::DidReloadDomain()
{
    // Cleanup has to come first: both prepare methods keep an array they already have, which would
    // belong to the old domain.
    Cleanup();
    PreparePCMReadArray();
    PrepareDSPFilterArray();
}

// The caller holds m_PCMReadLock.
ScriptingArrayPtr AudioScriptBufferManager::SharedArray(unsigned int length)
{
    if (m_PCMReadArray != nullptr && m_PCMReadLength == length)
        return m_PCMReadArray;
    ScriptingArrayPtr array = NewFloatArray(length);
    // When no new array can be made, a longer old one still serves: 4096 elements do for a request
    // of 1024, but not for 8192. The old handle is freed only once its successor exists.
    if (array == nullptr)
        return m_PCMReadArray != nullptr && m_PCMReadLength >= length ? m_PCMReadArray : nullptr;
    if (m_PCMReadHandle != 0)
        mono_gchandle_free(m_PCMReadHandle);
    m_PCMReadHandle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true);
    m_PCMReadArray = array;
    m_PCMReadLength = length;
    return array;
}

AudioScriptBufferManager::PCMReadArray::PCMReadArray(AudioScriptBufferManager& buffers, unsigned int length)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        m_Array = NewFloatArray(length);
        return;
    }
    // The lock lives as long as this object, so no other reader can swap the shared array during
    // the callback.
    m_Lock = std::unique_lock<std::mutex>(buffers.m_PCMReadLock);
    m_Array = buffers.SharedArray(length);
}

float* AudioScriptBufferManager::PCMReadArray::Data() const
{
    return m_Array != nullptr ? reinterpret_cast<float*>(mono_array_addr_with_size(m_Array, sizeof(float), 0)) : nullptr;
}
