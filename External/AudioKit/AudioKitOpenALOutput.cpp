// The OpenAL output: the mixer's blocks are queued as float buffers on one streaming source that
// plays them straight to the speakers (direct channels, no 3D placement, no limiter). The device
// is the default one, an enumerated one, or a loopback device that the init's driver data hands
// over and its owner renders. The output works through a context of its own made current on the
// calling thread only, so it never disturbs a context somebody else made current.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
// Buffers beyond the init's count that a mixer running with the updates may queue when the
// device has not taken the earlier ones yet; blocks past them are dropped.
const int kOpenALMaxExtraBuffers = 16;
const int kOpenALMaxDrivers = 16;

ALenum OpenALBufferFormat(int channels)
{
    switch (channels)
    {
    case 1: return AL_FORMAT_MONO_FLOAT32;
    case 2: return AL_FORMAT_STEREO_FLOAT32;
    case 4: return AL_FORMAT_QUAD32;
    // Five channels go out as 5.1 with a silent low-frequency channel.
    case 5:
    case 6: return AL_FORMAT_51CHN32;
    case 8: return AL_FORMAT_71CHN32;
    default: return AL_NONE;
    }
}

ALCint OpenALRenderChannels(int channels)
{
    switch (channels)
    {
    case 1: return ALC_MONO_SOFT;
    case 2: return ALC_STEREO_SOFT;
    case 4: return ALC_QUAD_SOFT;
    case 5:
    case 6: return ALC_5POINT1_SOFT;
    case 8: return ALC_7POINT1_SOFT;
    default: return 0;
    }
}

class OpenALOutput : public AudioKit::Output
{
public:
    ~OpenALOutput() override { Close(); }

    FMOD_RESULT GetNumDrivers(int& count) override
    {
        ListDrivers();
        count = m_DriverCount;
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverInfo(int id, char* name, int length) override
    {
        ListDrivers();
        if (id < 0 || id >= m_DriverCount)
            return FMOD_ERR_INVALID_PARAM;
        AudioKit::CopyName(m_DriverNames[id], name, length);
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverCaps(int id, FMOD_CAPS& caps, int& rate, FMOD_SPEAKERMODE& mode) override
    {
        ListDrivers();
        if (id < 0 || id >= m_DriverCount)
            return FMOD_ERR_INVALID_PARAM;
        caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCM16 | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
        rate = m_DriverRate;
        mode = FMOD_SPEAKERMODE_STEREO;
        return FMOD_OK;
    }

    FMOD_RESULT Init(int driver, FMOD_INITFLAGS, int rate, int channels, FMOD_SOUND_FORMAT, unsigned int blockFrames, int blockCount, void* extraDriverData) override
    {
        m_Format = OpenALBufferFormat(channels);
        if (m_Format == AL_NONE || blockCount < 1)
            return FMOD_ERR_OUTPUT_FORMAT;
        m_Rate = rate;
        m_Channels = channels;
        if (extraDriverData != nullptr)
        {
            m_Device = static_cast<ALCdevice*>(extraDriverData);
            m_OwnsDevice = false;
            if (!alcIsRenderFormatSupportedSOFT(m_Device, rate, OpenALRenderChannels(channels), ALC_FLOAT_SOFT))
                return FMOD_ERR_OUTPUT_FORMAT;
        }
        else
        {
            ListDrivers();
            if (m_DriverCount == 0)
                return FMOD_ERR_OUTPUT_NODRIVERS;
            const char* name = driver > 0 && driver < m_DriverCount ? m_DriverNames[driver] : nullptr;
            m_Device = alcOpenDevice(name);
            m_OwnsDevice = true;
            if (m_Device == nullptr)
                return FMOD_ERR_OUTPUT_INIT;
        }
        if (!alcIsExtensionPresent(m_Device, "ALC_EXT_thread_local_context"))
        {
            Close();
            return FMOD_ERR_OUTPUT_INIT;
        }
        const ALCint attributes[] = {
            ALC_FREQUENCY, rate,
            ALC_FORMAT_CHANNELS_SOFT, OpenALRenderChannels(channels),
            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
            ALC_HRTF_SOFT, ALC_FALSE,
            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
            0
        };
        // A device of our own ignores the render format and plays at the rate it can.
        m_Context = alcCreateContext(m_Device, m_OwnsDevice ? attributes + 6 : attributes);
        if (m_Context == nullptr)
        {
            Close();
            return FMOD_ERR_OUTPUT_INIT;
        }
        CurrentContext current(m_Context);
        if (!current.IsCurrent())
        {
            Close();
            return FMOD_ERR_OUTPUT_INIT;
        }
        alGetError();
        alGenSources(1, &m_Source);
        alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(m_Source, AL_ROLLOFF_FACTOR, 0.0f);
        m_BufferCount = blockCount + kOpenALMaxExtraBuffers;
        m_Buffers = static_cast<ALuint*>(AudioKit::Allocate(sizeof(ALuint) * m_BufferCount * 2));
        if (m_Buffers == nullptr || (channels == 5 && !m_Expanded.Resize((size_t)blockFrames * 6)))
        {
            Close();
            return FMOD_ERR_MEMORY;
        }
        m_Free = m_Buffers + m_BufferCount;
        alGenBuffers(m_BufferCount, m_Buffers);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteSources(1, &m_Source);
            m_Source = 0;
            Close();
            return FMOD_ERR_OUTPUT_INIT;
        }
        m_HasBuffers = true;
        m_BlockCount = blockCount;
        // The init's count of buffers may be queued ahead of the device; the rest wait in reserve.
        for (int i = 0; i < m_BufferCount; ++i)
            m_Free[i] = m_Buffers[i];
        m_FreeCount = m_BufferCount;
        m_Queued = 0;
        return FMOD_OK;
    }

    void Close() override
    {
        if (m_Context != nullptr)
        {
            CurrentContext current(m_Context);
            if (current.IsCurrent() && m_Source != 0)
            {
                alSourceStop(m_Source);
                alSourcei(m_Source, AL_BUFFER, 0);
                alDeleteSources(1, &m_Source);
            }
            if (current.IsCurrent() && m_HasBuffers)
                alDeleteBuffers(m_BufferCount, m_Buffers);
        }
        m_Source = 0;
        m_HasBuffers = false;
        if (m_Context != nullptr)
            alcDestroyContext(m_Context);
        m_Context = nullptr;
        if (m_Device != nullptr && m_OwnsDevice)
            alcCloseDevice(m_Device);
        m_Device = nullptr;
        AudioKit::Free(m_Buffers);
        m_Buffers = m_Free = nullptr;
        m_FreeCount = m_Queued = 0;
    }

    bool IsRealTime() const override { return true; }

    int BlocksWanted() override
    {
        CurrentContext current(m_Context);
        if (!current.IsCurrent())
            return 0;
        Reclaim();
        const int wanted = m_BlockCount - m_Queued;
        return wanted > 0 ? wanted : 0;
    }

    void Write(const float* block, unsigned int frames) override
    {
        CurrentContext current(m_Context);
        if (!current.IsCurrent())
            return;
        Reclaim();
        if (m_FreeCount == 0)
            return;
        const float* data = block;
        int channels = m_Channels;
        if (m_Channels == 5 && m_Expanded.Size() >= (size_t)frames * 6)
        {
            float* expanded = m_Expanded.Data();
            for (unsigned int f = 0; f < frames; ++f)
            {
                const float* in = block + (size_t)f * 5;
                float* out = expanded + (size_t)f * 6;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0.0f;
                out[4] = in[3];
                out[5] = in[4];
            }
            data = expanded;
            channels = 6;
        }
        const ALuint buffer = m_Free[--m_FreeCount];
        alBufferData(buffer, m_Format, data, (ALsizei)(sizeof(float) * channels * frames), m_Rate);
        alSourceQueueBuffers(m_Source, 1, &buffer);
        ++m_Queued;
        // A source that ran dry has stopped, and every block queued before this one has played
        // (a stopped source counts them all processed): they go, and it starts on this one.
        ALint state = AL_STOPPED;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            return;
        if (state == AL_STOPPED)
        {
            ALuint played[kOpenALMaxExtraBuffers + 64];
            const int count = std::min(m_Queued - 1, (int)(sizeof(played) / sizeof(played[0])));
            if (count > 0)
            {
                alSourceUnqueueBuffers(m_Source, count, played);
                for (int i = 0; i < count; ++i)
                    m_Free[m_FreeCount++] = played[i];
                m_Queued -= count;
            }
        }
        alSourcePlay(m_Source);
    }

private:
    // The output's context is current on the calling thread for one call, and whatever was
    // current there before comes back afterwards (a thread that ends must not hold it).
    class CurrentContext
    {
    public:
        explicit CurrentContext(ALCcontext* context) : m_Previous(alcGetThreadContext())
        {
            m_Current = context != nullptr && alcSetThreadContext(context) == ALC_TRUE;
        }
        ~CurrentContext()
        {
            if (m_Current)
                alcSetThreadContext(m_Previous);
        }
        CurrentContext(const CurrentContext&) = delete;
        CurrentContext& operator=(const CurrentContext&) = delete;
        bool IsCurrent() const { return m_Current; }

    private:
        ALCcontext* m_Previous;
        bool m_Current = false;
    };

    void Reclaim()
    {
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && m_Queued > 0 && m_FreeCount < m_BufferCount)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            m_Free[m_FreeCount++] = buffer;
            --m_Queued;
        }
    }

    // Only devices that open count: a system may list a default device it cannot open.
    void ListDrivers()
    {
        if (m_DriversListed)
            return;
        m_DriversListed = true;
        m_DriverCount = 0;
        AudioKit::QuietDeviceLibraries();
        ALCdevice* device = alcOpenDevice(nullptr);
        if (device == nullptr)
            return;
        ALCint rate = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
        m_DriverRate = rate > 0 ? rate : 48000;
        alcCloseDevice(device);
        const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
        const ALCchar* names = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
        const ALCchar* defaultName = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
        // The default device comes first, as driver 0.
        AddDriver(defaultName != nullptr && defaultName[0] != 0 ? defaultName : "Default");
        for (const ALCchar* name = names; name != nullptr && name[0] != 0; name += strlen(name) + 1)
            if (defaultName == nullptr || strcmp(name, defaultName) != 0)
                AddDriver(name);
    }

    void AddDriver(const char* name)
    {
        if (m_DriverCount >= kOpenALMaxDrivers)
            return;
        AudioKit::CopyName(name, m_DriverNames[m_DriverCount], (int)sizeof(m_DriverNames[0]));
        ++m_DriverCount;
    }

    bool m_DriversListed = false;
    int m_DriverCount = 0;
    int m_DriverRate = 48000;
    char m_DriverNames[kOpenALMaxDrivers][128] = {};

    ALCdevice* m_Device = nullptr;
    bool m_OwnsDevice = false;
    ALCcontext* m_Context = nullptr;
    ALuint m_Source = 0;
    ALenum m_Format = AL_NONE;
    int m_Rate = 48000;
    int m_Channels = 2;
    int m_BlockCount = 4;
    ALuint* m_Buffers = nullptr;
    ALuint* m_Free = nullptr;
    bool m_HasBuffers = false;
    int m_BufferCount = 0;
    int m_FreeCount = 0;
    int m_Queued = 0;
    AudioKit::FloatBuffer m_Expanded;
};
}

namespace AudioKit
{
Output* CreateOpenALOutput()
{
    return New<OpenALOutput>();
}
}
