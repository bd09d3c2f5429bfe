// Test helper: a kit system whose OpenAL output plays into a loopback device that the test
// renders itself, so a test reads back exactly the samples the mixer made, with no sound card.
// The mixer runs one block in each update, or on its own thread when the test asks for it.
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/AudioKit/AudioKit.h"

// A float sample in memory of the values given per frame (channels interleaved).
inline FMOD::Sound* MakeFloatSample(FMOD::System* system, const std::vector<float>& values, int channels, int frequency, FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_2D)
{
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = (unsigned int)(values.size() * sizeof(float));
    info.numchannels = channels;
    info.defaultfrequency = frequency;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    FMOD::Sound* sound = nullptr;
    if (system->createSound(nullptr, FMOD_OPENUSER | FMOD_SOFTWARE | mode, &info, &sound) != FMOD_OK)
        return nullptr;
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (sound->lock(0, info.length, &first, &second, &firstLength, &secondLength) != FMOD_OK)
        return nullptr;
    memcpy(first, values.data(), firstLength);
    sound->unlock(first, second, firstLength, secondLength);
    return sound;
}

class AudioKitTestSystem
{
public:
    enum { kBlockFrames = 1024 };

    struct Options
    {
        int rate = 44100;
        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO;
        // The device's channels: those of the speaker mode, 6 for five-channel surround.
        int deviceChannels = 2;
        bool mixerThread = false;
        int maxChannels = 64;
    };

    AudioKitTestSystem() : AudioKitTestSystem(Options()) {}

    explicit AudioKitTestSystem(const Options& options)
        : m_Rate(options.rate), m_Channels(options.deviceChannels)
    {
        m_Device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (m_Device == nullptr || FMOD_System_Create(&m_System) != FMOD_OK)
            return;
        m_System->setOutput(FMOD_OUTPUTTYPE_OPENAL);
        m_System->setSpeakerMode(options.mode);
        m_System->setSoftwareFormat(options.rate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 6, FMOD_DSP_RESAMPLER_LINEAR);
        m_System->setDSPBufferSize(kBlockFrames, 4);
        const FMOD_INITFLAGS flags = options.mixerThread ? FMOD_INIT_NORMAL : FMOD_INIT_SYNCMIXERWITHUPDATE | FMOD_INIT_STREAM_FROM_UPDATE;
        m_Result = m_System->init(options.maxChannels, flags, m_Device);
    }

    ~AudioKitTestSystem()
    {
        if (m_System != nullptr)
            m_System->release();
        if (m_Device != nullptr)
            alcCloseDevice(m_Device);
    }

    AudioKitTestSystem(const AudioKitTestSystem&) = delete;
    AudioKitTestSystem& operator=(const AudioKitTestSystem&) = delete;

    bool IsReady() const { return m_System != nullptr && m_Result == FMOD_OK; }
    FMOD_RESULT InitResult() const { return m_Result; }
    FMOD::System* operator->() const { return m_System; }
    FMOD::System* Get() const { return m_System; }
    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }

    uint64_t Clock() const
    {
        unsigned int hi = 0, lo = 0;
        m_System->getDSPClock(&hi, &lo);
        return ((uint64_t)hi << 32) | lo;
    }

    // Mixes (one update per block) and renders the frames; the output's interleaved samples.
    std::vector<float> Render(int blocks)
    {
        std::vector<float> samples((size_t)blocks * kBlockFrames * m_Channels);
        for (int b = 0; b < blocks; ++b)
        {
            m_System->update();
            alcRenderSamplesSOFT(m_Device, samples.data() + (size_t)b * kBlockFrames * m_Channels, kBlockFrames);
        }
        return samples;
    }

    // Renders without mixing: a mixer thread fills the device as it takes blocks.
    void RenderOnly(float* samples, int frames) { alcRenderSamplesSOFT(m_Device, samples, frames); }

    FMOD::Sound* MakeSample(const std::vector<float>& values, int channels, int frequency, FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_2D)
    {
        return MakeFloatSample(m_System, values, channels, frequency, mode);
    }

private:
    int m_Rate;
    int m_Channels;
    ALCdevice* m_Device = nullptr;
    FMOD::System* m_System = nullptr;
    FMOD_RESULT m_Result = FMOD_ERR_UNINITIALIZED;
};
