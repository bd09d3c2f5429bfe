// AudioScriptBufferManager: the buffers that script audio filters exchange samples through on the
// kit's mixer thread, sized once from the kit's block: the length of a script buffer and the
// samples of one mixer block over the widest channel count.
#pragma once

class AudioScriptBufferManager
{
public:
    AudioScriptBufferManager(unsigned int scriptBufferLength, unsigned int dspBufferLength)
        : m_ScriptBufferLength(scriptBufferLength), m_DSPBufferLength(dspBufferLength) {}

    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    unsigned int GetScriptBufferLength() const { return m_ScriptBufferLength; }
    unsigned int GetDSPBufferLength() const { return m_DSPBufferLength; }

private:
    unsigned int m_ScriptBufferLength;
    unsigned int m_DSPBufferLength;
};
