// The shared float array of the readers of script-filled clips: a script array of "Single",
// pinned by a handle so that the kit's threads may write through its address.
#include "Runtime/Audio/AudioScriptBufferManager.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/Thread.h"

namespace
{
ScriptingArrayPtr NewFloatArray(unsigned int length)
{
    MonoDomain* domain = mono_domain_get();
    return domain != nullptr ? mono_array_new(domain, mono_get_single_class(), length) : nullptr;
}
}

void AudioScriptBufferManager::PreparePCMReadArray()
{
    std::lock_guard<std::mutex> guard(m_PCMReadLock);
    SharedArray(m_ScriptBufferLength);
}

ScriptingArrayPtr AudioScriptBufferManager::SharedArray(unsigned int length)
{
    if (m_PCMReadArray != nullptr && m_PCMReadLength == length)
        return m_PCMReadArray;
    ScriptingArrayPtr array = NewFloatArray(length);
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
    m_Lock = std::unique_lock<std::mutex>(buffers.m_PCMReadLock);
    m_Array = buffers.SharedArray(length);
}

float* AudioScriptBufferManager::PCMReadArray::Data() const
{
    return m_Array != nullptr ? reinterpret_cast<float*>(mono_array_addr_with_size(m_Array, sizeof(float), 0)) : nullptr;
}
