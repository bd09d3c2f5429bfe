// AudioCustomFilter: the engine side of a script audio filter, a custom DSP unit of the kit whose
// read callback, on the kit's mixer thread, hands the block to the script component's
// "OnAudioFilterRead" as a float array and takes back what the script left in it. The audio
// module makes it under kMemAudio for a script component, which owns it and deletes it through
// the virtual destructor; sources and listeners put its unit into their chains.
#pragma once

#include <atomic>

#include "External/AudioKit/AudioKitTypes.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AudioScriptBufferManager;
class AudioSource;
class MonoBehaviour;
typedef struct _MonoDomain MonoDomain;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    // Waits for a callback that is running, then releases the unit.
    virtual ~AudioCustomFilter();

    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit, bypassed, when there is none; takes the current script domain.
    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSPHandle; }
    // Stops a source that plays the unit as its sound, waits for a running callback and
    // releases the unit; the next GetOrCreateDSP makes a new one.
    void Cleanup();
    void WaitForScriptCallback() const;
    bool IsInScriptCallback() const { return m_InScriptCallback.load(std::memory_order_acquire); }

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    // The source that plays the unit as its sound (a source without a clip), or null.
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }

    static FMOD_RESULT readCallback(FMOD_DSP_STATE* state, float* inBuffer, float* outBuffer, unsigned int length, int inChannels, int outChannels);

private:
    void Read(FMOD::DSP& dsp, const float* inBuffer, float* outBuffer, unsigned int length, int inChannels);

    MonoDomain* m_ScriptDomain;
    FMOD::DSP* m_DSPHandle;
    MonoBehaviour* m_Behaviour;
    // Taken on the main thread at Init, so that the mixer thread reads nothing the main thread
    // changes while the unit is in a chain.
    ScriptingMethodPtr m_Method;
    AudioScriptBufferManager* m_Buffers;
    // Written by the mixer thread, waited on by the main thread.
    std::atomic<bool> m_InScriptCallback;
    AudioSource* m_PlayingSource;
};
