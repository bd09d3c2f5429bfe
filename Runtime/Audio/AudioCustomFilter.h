// AudioCustomFilter: the audio module's filter that runs a script component's OnAudioFilterRead
// from the mixer. The audio module makes it under kMemAudio; the script component owns it and
// deletes it through the virtual destructor.
#pragma once

class MonoBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour) : m_Behaviour(behaviour) {}
    virtual ~AudioCustomFilter() {}

    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

private:
    MonoBehaviour* m_Behaviour;
};
