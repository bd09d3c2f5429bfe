// Tracker modules (IT, XM, S3M, MOD and the other formats libopenmpt reads) rendered to 16-bit
// stereo at 44100 Hz, played once through; the kit's own looping repeats them. The module is
// read whole into memory first, bounded by kMaxModuleBytes.
#include "External/AudioKit/AudioKitDecoder.h"

#include <algorithm>
#include <cstring>
#include <libopenmpt/libopenmpt.h>

#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace
{
const int kTrackerFrequency = 44100;
const uint32_t kMaxModuleBytes = 64u << 20;

// A null name and every name not listed give MOD: "mptm", for example, ends at the last return.
FMOD_SOUND_TYPE TrackerTypeFromName(const char* name)
{
    if (name == nullptr)
        return FMOD_SOUND_TYPE_MOD;
    if (strcmp(name, "it") == 0)
        return FMOD_SOUND_TYPE_IT;
    if (strcmp(name, "xm") == 0)
        return FMOD_SOUND_TYPE_XM;
    if (strcmp(name, "s3m") == 0)
        return FMOD_SOUND_TYPE_S3M;
    return FMOD_SOUND_TYPE_MOD;
}

class TrackerDecoder : public AudioKit::Decoder
{
public:
    // Also runs for a decoder whose Load failed, when m_Module can still be null but m_Data may
    // already hold a buffer.
    ~TrackerDecoder() override
    {
        if (m_Module != nullptr)
            openmpt_module_destroy(m_Module);
        AudioKit::Free(m_Data);
    }

    FMOD_RESULT Load(AudioKit::SoundFile& file, FMOD_SOUND_TYPE requestedType)
    {
        uint32_t capacity = 0;
        uint32_t size = 0;
        // The buffer starts at 65536 bytes and doubles, ten times at most, to reach 64 MiB
        // exactly. If it is full at that size and Read still answered FMOD_OK, the module is
        // refused.
        for (;;)
        {
            if (size == capacity)
            {
                if (capacity >= kMaxModuleBytes)
                    return FMOD_ERR_FORMAT;
                capacity = capacity == 0 ? 65536 : std::min(capacity * 2, kMaxModuleBytes);
                // Held apart from m_Data until checked, so a failed growth leaves the old pointer
                // for the destructor to free.
                uint8_t* grown = static_cast<uint8_t*>(AudioKit::Reallocate(m_Data, capacity));
                if (grown == nullptr)
                    return FMOD_ERR_MEMORY;
                m_Data = grown;
            }
            uint32_t got = 0;
            const FMOD_RESULT result = file.Read(m_Data + size, capacity - size, got);
            // Counted before the result is looked at, so bytes that arrive together with the
            // ending result still reach the parser.
            size += got;
            if (result == FMOD_ERR_NOTREADY)
                return FMOD_ERR_NOTREADY;
            if (result != FMOD_OK)
                break;
        }
        int error = 0;
        m_Module = openmpt_module_create_from_memory2(m_Data, size, &openmpt_log_func_silent, nullptr, &openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
        if (m_Module == nullptr)
            return FMOD_ERR_FORMAT;
        // Zero repeats means one pass; libopenmpt takes -1 as endless, and then Read would never
        // run out of frames.
        openmpt_module_set_repeat_count(m_Module, 0);
        const char* typeName = openmpt_module_get_metadata(m_Module, "type");
        m_Format.type = requestedType != FMOD_SOUND_TYPE_UNKNOWN ? requestedType : TrackerTypeFromName(typeName);
        // The caller owns the metadata string, so it is released only after the type has been
        // derived from it.
        openmpt_free_string(typeName);
        m_Format.format = FMOD_SOUND_FORMAT_PCM16;
        m_Format.channels = 2;
        m_Format.frequency = kTrackerFrequency;
        m_Format.bits = 16;
        const double seconds = openmpt_module_get_duration_seconds(m_Module);
        // A NaN, infinite, negative or day-long duration fails this test and leaves lengthFrames
        // as it was; 2.5 seconds gives 110250 frames.
        if (seconds >= 0.0 && seconds < 24.0 * 3600.0)
            m_Format.lengthFrames = (uint64_t)(seconds * kTrackerFrequency);
        return FMOD_OK;
    }

    FMOD_RESULT Read(void* out, uint32_t frames, uint32_t& framesRead) override
    {
        // The count is in frames of two 16-bit samples, so out needs frames * 4 bytes. The end
        // shows as zero framesRead with FMOD_OK.
        framesRead = (uint32_t)openmpt_module_read_interleaved_stereo(m_Module, kTrackerFrequency, frames, static_cast<int16_t*>(out));
        return FMOD_OK;
    }

    FMOD_RESULT Seek(uint64_t frame) override
    {
        // The cast keeps the fraction: frame 66150 becomes 1.5 seconds, not 1.
        openmpt_module_set_position_seconds(m_Module, (double)frame / kTrackerFrequency);
        return FMOD_OK;
    }

private:
    openmpt_module* m_Module = nullptr;
    uint8_t* m_Data = nullptr;
};
}

namespace AudioKit
{
bool LooksLikeTrackerModule(const uint8_t* header, uint32_t size, uint64_t fileSize)
{
    int error = 0;
    // Only a definite success counts; a probe that wants more data answers false.
    return openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_MODULES, header, size, fileSize, &openmpt_log_func_silent, nullptr, &openmpt_error_func_ignore, nullptr, &error, nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS;
}

FMOD_RESULT OpenTrackerDecoder(SoundFile& file, FMOD_SOUND_TYPE type, Decoder*& decoder)
{
    decoder = nullptr;
    TrackerDecoder* tracker = New<TrackerDecoder>();
    if (tracker == nullptr)
        return FMOD_ERR_MEMORY;
    const FMOD_RESULT result = tracker->Load(file, type);
    if (result != FMOD_OK)
    {
        // The destructor releases whatever Load had acquired, and decoder stays null for the
        // caller.
        Delete(tracker);
        return result;
    }
    decoder = tracker;
    return FMOD_OK;
}
}
