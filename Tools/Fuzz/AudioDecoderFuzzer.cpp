// libFuzzer target of the audio kit's decoders: every input is sound data handed to the kit as a
// game's clip or a download would hand it (in memory), as a sample decoded whole or as a stream
// that mixes a few blocks. The first byte picks the way in and the type the data is said to be;
// the rest is the data. No device is opened: the kit mixes into its silent output.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "External/AudioKit/AudioKit.h"

namespace
{
FMOD::System* gSystem = nullptr;

const FMOD_SOUND_TYPE kSuggestedTypes[] = { FMOD_SOUND_TYPE_UNKNOWN, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_TYPE_RAW, FMOD_SOUND_TYPE_OGGVORBIS,
    FMOD_SOUND_TYPE_MOD, FMOD_SOUND_TYPE_IT, FMOD_SOUND_TYPE_XM, FMOD_SOUND_TYPE_S3M, FMOD_SOUND_TYPE_MPEG, FMOD_SOUND_TYPE_XMA, FMOD_SOUND_TYPE_GCADPCM };
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (FMOD_System_Create(&gSystem) != FMOD_OK)
        return 1;
    gSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
    gSystem->setDSPBufferSize(256, 2);
    return gSystem->init(8, FMOD_INIT_NORMAL, nullptr) == FMOD_OK ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = (unsigned int)(size - 1);
    info.suggestedsoundtype = kSuggestedTypes[(control >> 1) % (sizeof(kSuggestedTypes) / sizeof(kSuggestedTypes[0]))];
    FMOD_MODE mode = FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_2D | ((control & 1) != 0 ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
    if (info.suggestedsoundtype == FMOD_SOUND_TYPE_RAW)
    {
        mode |= FMOD_OPENRAW;
        info.numchannels = 1 + (control >> 5) % 3;
        info.defaultfrequency = 22050;
        info.format = (control & 0x80) != 0 ? FMOD_SOUND_FORMAT_PCM16 : FMOD_SOUND_FORMAT_PCM8;
    }
    if ((control & 0x40) != 0)
        mode |= FMOD_LOOP_NORMAL;
    FMOD::Sound* sound = nullptr;
    if (gSystem->createSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) != FMOD_OK)
        return 0;
    unsigned int bytes = 0;
    sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES);
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (bytes > 0 && sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) == FMOD_OK)
        sound->unlock(first, second, firstLength, secondLength);
    FMOD::Channel* channel = nullptr;
    if (gSystem->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK)
    {
        channel->setFrequency(48000.0f + (float)(control & 0x3F) * 1000.0f);
        for (int block = 0; block < 4; ++block)
            gSystem->update();
        unsigned int position = 0;
        channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
        channel->setPosition(0, FMOD_TIMEUNIT_PCM);
        gSystem->update();
    }
    sound->release();
    return 0;
}
