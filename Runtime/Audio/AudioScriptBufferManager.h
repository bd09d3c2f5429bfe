// AudioScriptBufferManager: the float arrays that script audio filters and the readers of
// script-filled clips exchange samples through, made once in the script runtime and pinned, so
// that the kit's threads write through their addresses without allocating. The filter array has
// the samples of one mixer block over the widest channel count and is relabelled to the length
// each callback needs; the readers of script-filled clips share one array of the script-buffer
// length, made on the main thread beforehand.
#pragma once

#include <cstdint>
#include <mutex>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AudioScriptBufferManager
{
public:
    AudioScriptBufferManager(unsigned int scriptBufferLength, unsigned int dspBufferLength)
        : m_ScriptBufferLength(scriptBufferLength), m_DSPFilterCapacity(dspBufferLength) {}
    // Gives the arrays back to the garbage collector.
    ~AudioScriptBufferManager() { Cleanup(); }

    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    unsigned int GetScriptBufferLength() const { return m_ScriptBufferLength; }
    unsigned int GetDSPBufferLength() const { return m_DSPFilterCapacity; }

    // Makes the shared reader array of the script-buffer length, once, in the current domain.
    void PreparePCMReadArray();
    // Makes the filter array, once, in the current domain; on the main thread, before any script
    // filter runs.
    void PrepareDSPFilterArray();

    // The filter array relabelled to length elements, or to its capacity when more are asked for;
    // length answers what the array now holds (0 without an array). On the mixer thread, one
    // callback at a time.
    ScriptingArrayPtr GetDSPFilterArray(unsigned int& length);

    // Gives each array back its own length, frees its handle and forgets it.
    void Cleanup();
    // Makes the arrays again in the domain that is current now.
    void DidReloadDomain();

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
    std::mutex m_PCMReadLock;
    ScriptingArrayPtr m_PCMReadArray = nullptr;
    unsigned int m_PCMReadHandle = 0;
    unsigned int m_PCMReadLength = 0;
    unsigned int m_DSPFilterCapacity;
    ScriptingArrayPtr m_DSPFilterArray = nullptr;
    unsigned int m_DSPFilterHandle = 0;
    // Where the filter array keeps the length it reports; null when the runtime's layout is not
    // the one expected, and the array then keeps its own length.
    uint32_t* m_DSPFilterLengthField = nullptr;
};
