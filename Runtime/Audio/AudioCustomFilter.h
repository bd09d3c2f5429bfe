// AudioCustomFilter: the audio module's filter that runs a script component's OnAudioFilterRead
// from the mixer. The audio module makes it under kMemAudio; the script component owns it and
// deletes it through the virtual destructor.
#pragma once

class MonoBehaviour;
namespace FMOD
{
class DSP;
}

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour) {}
    virtual ~AudioCustomFilter() {}

    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    // The kit unit that runs the script; none until script filters make one.
    FMOD::DSP* GetDSP() const { return m_DSP; }
    FMOD::DSP* GetOrCreateDSP() { return m_DSP; }

private:
    MonoBehaviour* m_Behaviour;
    FMOD::DSP* m_DSP = nullptr;
};
