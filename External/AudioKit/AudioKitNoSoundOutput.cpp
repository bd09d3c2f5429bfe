// The silent output: the mixer runs as it would for a device, on the real-time clock or once per
// System::update, and its blocks are dropped. It has one driver, stereo.
#include "External/AudioKit/AudioKitInternal.h"
#include "External/AudioKit/AudioKitPacedOutput.h"

#include <cstring>

namespace
{
class NoSoundOutput : public AudioKit::Output
{
public:
    explicit NoSoundOutput(bool realTime) : m_RealTime(realTime) {}

    FMOD_RESULT GetNumDrivers(int& count) override
    {
        count = 1;
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverInfo(int, char* name, int length) override
    {
        AudioKit::CopyName("No sound", name, length);
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverCaps(int, FMOD_CAPS& caps, int& rate, FMOD_SPEAKERMODE& mode) override
    {
        caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCM16 | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
        rate = 48000;
        mode = FMOD_SPEAKERMODE_STEREO;
        return FMOD_OK;
    }

    FMOD_RESULT Init(int, FMOD_INITFLAGS, int rate, int, FMOD_SOUND_FORMAT, unsigned int blockFrames, int blockCount, void*) override
    {
        m_Pace.Start(rate, blockFrames, blockCount);
        return FMOD_OK;
    }

    void Close() override {}
    bool IsRealTime() const override { return m_RealTime; }
    int BlocksWanted() override { return m_Pace.BlocksWanted(); }
    void Write(const float*, unsigned int) override { m_Pace.Wrote(); }

private:
    bool m_RealTime;
    AudioKit::RealTimePace m_Pace;
};
}

namespace AudioKit
{
Output* CreateNoSoundOutput(bool realTime)
{
    return New<NoSoundOutput>(realTime);
}
}
