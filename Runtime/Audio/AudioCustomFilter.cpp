// The script filter's unit and its read callback. The block goes to "OnAudioFilterRead" through
// the buffer manager's pinned filter array and comes back into the kit's output; whatever the
// script cannot process (no script, an exception, a block longer than the array) passes through
// unchanged, so the output is always written.
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioScriptThreadScope.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour)
    : m_ScriptDomain(nullptr)
    , m_DSPHandle(nullptr)
    , m_Behaviour(behaviour)
    , m_Method(nullptr)
    , m_Buffers(nullptr)
    , m_InScriptCallback(false)
    , m_PlayingSource(nullptr)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::Init()
{
    m_ScriptDomain = mono_domain_get();
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (m_DSPHandle != nullptr || system == nullptr)
        return;
    m_Method = m_Behaviour != nullptr ? m_Behaviour->GetAudioCallback() : nullptr;
    // The array is made here, on the main thread, before the unit can reach the mixer.
    m_Buffers = manager->GetScriptBufferManager();
    if (m_Buffers != nullptr)
        m_Buffers->PrepareDSPFilterArray();
    FMOD_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.channels = 0;
    description.read = &AudioCustomFilter::readCallback;
    description.userdata = this;
    const FMOD_RESULT result = system->createDSP(&description, &m_DSPHandle);
    if (result != FMOD_OK)
    {
        ErrorString(FMOD_ErrorString(result));
        m_DSPHandle = nullptr;
        return;
    }
    m_DSPHandle->setBypass(true);
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSPHandle == nullptr)
        Init();
    return m_DSPHandle;
}

void AudioCustomFilter::WaitForScriptCallback() const
{
    while (IsInScriptCallback())
        Thread::Sleep(0.01);
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSPHandle == nullptr)
        return;
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    // The script must have left before the unit and the component it reaches go.
    WaitForScriptCallback();
    const FMOD_RESULT result = m_DSPHandle->release();
    if (result != FMOD_OK)
        ErrorString(FMOD_ErrorString(result));
    m_DSPHandle = nullptr;
}

FMOD_RESULT AudioCustomFilter::readCallback(FMOD_DSP_STATE* state, float* inBuffer, float* outBuffer, unsigned int length, int inChannels, int)
{
    FMOD::DSP* dsp = reinterpret_cast<FMOD::DSP*>(state->instance);
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != FMOD_OK || userData == nullptr || inBuffer == nullptr || outBuffer == nullptr || inChannels <= 0)
        return FMOD_OK;
    static_cast<AudioCustomFilter*>(userData)->Read(*dsp, inBuffer, outBuffer, length, inChannels);
    return FMOD_OK;
}

void AudioCustomFilter::Read(FMOD::DSP& dsp, const float* inBuffer, float* outBuffer, unsigned int length, int inChannels)
{
    const unsigned int samples = length * (unsigned int)inChannels;
    if (outBuffer != inBuffer)
        memmove(outBuffer, inBuffer, samples * sizeof(float));
    // The component's enabled and active state is the unit's bypass, read under the kit's lock
    // rather than from the component the main thread changes.
    bool bypassed = false;
    dsp.getBypass(&bypassed);
    if (bypassed || m_Method == nullptr || m_Buffers == nullptr)
        return;
    m_InScriptCallback.store(true, std::memory_order_release);
    {
        AudioScriptThreadScope attached(m_ScriptDomain);
        unsigned int count = samples;
        ScriptingArrayPtr array = m_Buffers->GetDSPFilterArray(count);
        ScriptingObjectPtr wrapper = Scripting::GetCachedScriptingObject(m_Behaviour);
        if (array != nullptr && wrapper != nullptr)
        {
            float* data = reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0));
            // A block longer than the array: the script gets what fits, the rest passes through.
            memcpy(data, inBuffer, count * sizeof(float));
            ScriptingInvocation invocation(m_Method);
            invocation.object = wrapper;
            invocation.logException = false;
            invocation.AddArray(array);
            invocation.AddInt(inChannels);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            if (exception != nullptr)
                Scripting::LogException(exception, m_Behaviour->GetInstanceID());
            else
                memcpy(outBuffer, data, count * sizeof(float));
        }
    }
    m_InScriptCallback.store(false, std::memory_order_release);
}
