// AudioScriptBufferManager: the buffers that script audio filters and the readers of script-filled
// clips exchange samples through, sized once from the kit's block: the length of a script buffer
// and the samples of one mixer block over the widest channel count. The readers of script-filled
// clips on the kit's threads share one pinned float array, made on the main thread beforehand.
#pragma once

#include <mutex>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AudioScriptBufferManager
{
public:
    AudioScriptBufferManager(unsigned int scriptBufferLength, unsigned int dspBufferLength)
        : m_ScriptBufferLength(scriptBufferLength), m_DSPBufferLength(dspBufferLength) {}

    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    unsigned int GetScriptBufferLength() const { return m_ScriptBufferLength; }
    unsigned int GetDSPBufferLength() const { return m_DSPBufferLength; }

    // Makes the shared reader array of the script-buffer length, once, in the current domain.
    void PreparePCMReadArray();

    // A reader's float array of the given length for one callback. Off the main thread it is the
    // shared array, held for the callback, and made anew when the length differs; the main thread
    // takes an array of its own, so that a reader there never waits for one on a kit thread.
    class PCMReadArray
    {
    public:
        PCMReadArray(AudioScriptBufferManager& buffers, unsigned int length);
        PCMReadArray(const PCMReadArray&) = delete;
        PCMReadArray& operator=(const PCMReadArray&) = delete;

        ScriptingArrayPtr Get() const { return m_Array; }
        float* Data() const;

    private:
        std::unique_lock<std::mutex> m_Lock;
        ScriptingArrayPtr m_Array = nullptr;
    };

private:
    ScriptingArrayPtr SharedArray(unsigned int length);

    unsigned int m_ScriptBufferLength;
    unsigned int m_DSPBufferLength;
    std::mutex m_PCMReadLock;
    ScriptingArrayPtr m_PCMReadArray = nullptr;
    unsigned int m_PCMReadHandle = 0;
    unsigned int m_PCMReadLength = 0;
};
