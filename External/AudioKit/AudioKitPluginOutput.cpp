// An output installed as a description (FMOD_Output_SetDefault): its drivers, its start and its
// blocks are its own; the mixer runs as far as the device asks, or ahead of the real-time clock
// by the buffer count.
#include "External/AudioKit/AudioKitInternal.h"
#include "External/AudioKit/AudioKitPacedOutput.h"

#include <algorithm>
#include <atomic>

namespace
{
// Turns a table of device callbacks into an AudioKit::Output that the mixer can drive.
// FMOD_Output_SetDefault keeps only the pointer, so the description must stay alive until
// CreatePluginOutput has copied it into a new object. Init opens the device and starts the pace,
// BlocksWanted then says how many blocks are due, and Write hands each one over. Every callback
// used here may be null, and a fallback then stands in for it.
std::atomic<const FMOD_OUTPUT_DESCRIPTION*> gDefaultOutputPlugin { nullptr };

class PluginOutput : public AudioKit::Output
{
public:
    explicit PluginOutput(const FMOD_OUTPUT_DESCRIPTION& description) : m_Description(description) { m_State.plugindata = description.userdata; }
    ~PluginOutput() override { Close(); }

    FMOD_RESULT GetNumDrivers(int& count) override
    {
        count = 0;
        return m_Description.getnumdrivers != nullptr ? m_Description.getnumdrivers(&m_State, &count) : FMOD_OK;
    }

    FMOD_RESULT GetDriverInfo(int id, char* name, int length) override
    {
        if (m_Description.getdriverinfo != nullptr)
            return m_Description.getdriverinfo(&m_State, id, name, length);
        if (name != nullptr && length > 0)
            name[0] = 0;
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverCaps(int id, FMOD_CAPS& caps, int& rate, FMOD_SPEAKERMODE& mode) override
    {
        // The defaults are set before the callback runs, so a callback that is missing, or leaves
        // a field alone, reports float stereo at 48000 Hz.
        caps = FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
        rate = 48000;
        mode = FMOD_SPEAKERMODE_STEREO;
        return m_Description.getdrivercaps != nullptr ? m_Description.getdrivercaps(&m_State, id, &caps, &rate, &mode) : FMOD_OK;
    }

    FMOD_RESULT Init(int driver, FMOD_INITFLAGS flags, int rate, int channels, FMOD_SOUND_FORMAT, unsigned int blockFrames, int blockCount, void*) override
    {
        if (m_Description.init != nullptr)
        {
            const FMOD_RESULT result = m_Description.init(&m_State, driver, flags, rate, channels, (int)blockFrames);
            if (result != FMOD_OK)
                return result;
        }
        // Reached only when init succeeded or is missing, so Close does not run the close callback
        // after a failed init.
        m_Open = true;
        m_Pace.Start(rate, blockFrames, blockCount);
        return FMOD_OK;
    }

    void Close() override
    {
        if (m_Open && m_Description.close != nullptr)
            m_Description.close(&m_State);
        m_Open = false;
    }

    bool IsRealTime() const override { return true; }
    int BlocksWanted() override
    {
        // A device that counts its own blocks overrides the pace, and a negative answer becomes 0.
        if (m_Description.getblockswanted != nullptr)
            return std::max(m_Description.getblockswanted(&m_State), 0);
        return m_Pace.BlocksWanted();
    }

    void Write(const float* block, unsigned int frames) override
    {
        // The block is counted even when there is no write callback, so the pace also moves on for
        // a device that takes no data.
        m_Pace.Wrote();
        if (m_Description.write != nullptr)
            m_Description.write(&m_State, block, frames);
    }

private:
    FMOD_OUTPUT_DESCRIPTION m_Description;
    FMOD_OUTPUT_STATE m_State;
    AudioKit::RealTimePace m_Pace;
    bool m_Open = false;
};
}

FMOD_RESULT FMOD_Output_SetDefault(const FMOD_OUTPUT_DESCRIPTION* description)
{
    gDefaultOutputPlugin.store(description);
    return FMOD_OK;
}

namespace AudioKit
{
const FMOD_OUTPUT_DESCRIPTION* GetDefaultOutputPlugin()
{
    return gDefaultOutputPlugin.load();
}

Output* CreatePluginOutput(const FMOD_OUTPUT_DESCRIPTION& description)
{
    return New<PluginOutput>(description);
}
}
