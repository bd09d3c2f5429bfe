// An audio clip as a game's data file stores it, written as a value so that its sound can be
// made in code: a 16-bit PCM wave file held whole, decompressed when the clip loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

struct StoredAudioClip
{
    KorvaStr m_Name;
    // The wave type of the audio kit; the format is read from the file's own header.
    int32_t m_Format = 0;
    int32_t m_Type = 20;
    bool m_3D = false;
    bool m_UseHardware = false;
    // 0: decompressed on load.
    int32_t m_Stream = 0;
    std::vector<uint8_t> m_AudioData;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        transfer.SetVersion(4);
        TRANSFER(m_Format);
        TRANSFER(m_Type);
        TRANSFER(m_3D);
        TRANSFER(m_UseHardware);
        transfer.Align();
        TRANSFER(m_Stream);
        TRANSFER(m_AudioData);
        transfer.Align();
    }
};

// A mono 16-bit wave file of a sine tone at the frequency, fading out linearly over its length.
std::vector<uint8_t> MakeFadingToneWave(float toneHertz, float seconds, int sampleRate);
