// libFuzzer target of the audio kit's decoders: every input is sound data handed to the kit as a
// game's clip hands it (in memory) or as a download played while it arrives does (file callbacks
// that cannot seek, with half the bytes there at first and the rest a few blocks later), as a
// sample decoded whole or as a stream that mixes a few blocks. The first byte picks the way in
// and the type the data is said to be; the rest is the data. No device is opened: the kit mixes
// into its silent output.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "External/AudioKit/AudioKit.h"

namespace
{
FMOD::System* gSystem = nullptr;

const FMOD_SOUND_TYPE kSuggestedTypes[] = { FMOD_SOUND_TYPE_UNKNOWN, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_TYPE_AIFF, FMOD_SOUND_TYPE_RAW, FMOD_SOUND_TYPE_OGGVORBIS,
    FMOD_SOUND_TYPE_MOD, FMOD_SOUND_TYPE_IT, FMOD_SOUND_TYPE_XM, FMOD_SOUND_TYPE_S3M, FMOD_SOUND_TYPE_MPEG, FMOD_SOUND_TYPE_XMA, FMOD_SOUND_TYPE_GCADPCM };
const size_t kTypeCount = sizeof(kSuggestedTypes) / sizeof(kSuggestedTypes[0]);

// The input's data as a download that is arriving: every open reads from the start with a
// position of its own (the decoder and the kit's look ahead for a length each have one).
struct ArrivingDownload
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t arrived = 0;
    size_t positions[8] = {};
    int opened = 0;
};

ArrivingDownload gDownload;

FMOD_RESULT DownloadOpen(const char*, int, unsigned int* size, void** handle, void** userData)
{
    size_t& position = gDownload.positions[gDownload.opened++ % 8];
    position = 0;
    *size = (unsigned int)gDownload.size;
    *handle = &gDownload;
    *userData = &position;
    return FMOD_OK;
}

FMOD_RESULT DownloadClose(void*, void*)
{
    return FMOD_OK;
}

FMOD_RESULT DownloadRead(void*, void* buffer, unsigned int size, unsigned int* read, void* userData)
{
    size_t& position = *static_cast<size_t*>(userData);
    const size_t count = std::min<size_t>(size, gDownload.arrived > position ? gDownload.arrived - position : 0);
    memcpy(buffer, gDownload.bytes + position, count);
    position += count;
    *read = (unsigned int)count;
    if (count < size)
        return gDownload.arrived < gDownload.size ? FMOD_ERR_NOTREADY : FMOD_ERR_FILE_EOF;
    return FMOD_OK;
}

FMOD_RESULT DownloadSeek(void*, unsigned int, void*)
{
    return FMOD_ERR_FILE_COULDNOTSEEK;
}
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
    info.suggestedsoundtype = kSuggestedTypes[(control >> 1) % kTypeCount];
    // Every type is reached both ways in.
    const bool arriving = (control >> 1) / kTypeCount % 2 != 0;
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_2D | ((control & 1) != 0 ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
    const char* name = reinterpret_cast<const char*>(data + 1);
    if (arriving)
    {
        gDownload = ArrivingDownload();
        gDownload.bytes = data + 1;
        gDownload.size = size - 1;
        gDownload.arrived = gDownload.size / 2;
        info.useropen = &DownloadOpen;
        info.userclose = &DownloadClose;
        info.userread = &DownloadRead;
        info.userseek = &DownloadSeek;
        name = "download";
    }
    else
    {
        mode |= FMOD_OPENMEMORY;
        info.length = (unsigned int)(size - 1);
    }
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
    FMOD_RESULT result = gSystem->createSound(name, mode, &info, &sound);
    // Too little had arrived to open it: all of it arrives.
    if (arriving && result == FMOD_ERR_NOTREADY)
    {
        gDownload.arrived = gDownload.size;
        result = gSystem->createSound(name, mode, &info, &sound);
    }
    if (result != FMOD_OK)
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
        {
            if (block == 2)
                gDownload.arrived = gDownload.size;
            gSystem->update();
        }
        sound->getLength(&bytes, FMOD_TIMEUNIT_PCM);
        unsigned int position = 0;
        channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
        channel->setPosition(0, FMOD_TIMEUNIT_PCM);
        gSystem->update();
    }
    sound->release();
    return 0;
}
