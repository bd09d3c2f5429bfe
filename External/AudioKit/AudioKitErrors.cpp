// The texts of the kit's results, which the engine puts into its log messages.
#include "External/AudioKit/AudioKitTypes.h"

namespace
{
// Pairs one code with its text. The code is stored in the entry rather than implied by its place,
// so entries can be added or reordered without regard to the numeric values of the codes.
struct ResultText
{
    FMOD_RESULT result;
    const char* text;
};

// A code missing here still compiles and simply gets the fallback text of FMOD_ErrorString, so a
// newly used code needs an entry of its own to be told apart in the log.
const ResultText kResultTexts[] = {
    { FMOD_OK, "No errors." },
    { FMOD_ERR_BADCOMMAND, "The call cannot be made on this object." },
    { FMOD_ERR_CHANNEL_ALLOC, "No channel was free to play the sound." },
    { FMOD_ERR_CHANNEL_STOLEN, "The channel was taken for another sound." },
    { FMOD_ERR_DSP_CONNECTION, "The DSP units could not be connected." },
    { FMOD_ERR_FILE_BAD, "The file could not be read." },
    { FMOD_ERR_FILE_COULDNOTSEEK, "The file could not be seeked." },
    { FMOD_ERR_FILE_EOF, "The file ended before the data it describes." },
    { FMOD_ERR_FILE_NOTFOUND, "The file was not found." },
    { FMOD_ERR_FORMAT, "Unsupported or damaged sound data." },
    { FMOD_ERR_INITIALIZED, "The call cannot be made once the system is initialised." },
    { FMOD_ERR_INVALID_FLOAT, "A value that is not a number was passed." },
    { FMOD_ERR_INVALID_PARAM, "An invalid parameter was passed." },
    { FMOD_ERR_INVALID_POSITION, "The position is outside the sound." },
    { FMOD_ERR_INVALID_SPEAKER, "The speaker does not exist in this speaker mode." },
    { FMOD_ERR_MEMORY, "Not enough memory." },
    { FMOD_ERR_NEEDS3D, "The call needs a 3D sound or channel." },
    { FMOD_ERR_NOTREADY, "The data is not fully there yet." },
    { FMOD_ERR_OUTPUT_FORMAT, "The output device does not take this format." },
    { FMOD_ERR_OUTPUT_INIT, "The output device could not be started." },
    { FMOD_ERR_OUTPUT_NODRIVERS, "There is no sound output device." },
    { FMOD_ERR_RECORD, "The recording device could not be used." },
    { FMOD_ERR_TOOMANYCHANNELS, "Too many channels were asked for." },
    { FMOD_ERR_UNINITIALIZED, "The system is not initialised." },
    { FMOD_ERR_UNSUPPORTED, "The kit does not support this." },
    { FMOD_ERR_INVALID_HANDLE, "The handle is no longer valid." },
};
}

// Walks the table from the top and returns the first match; with few entries and use for messages,
// a linear search is enough. The result points to a string literal: it stays valid for the whole
// run and must not be freed.
const char* FMOD_ErrorString(FMOD_RESULT result)
{
    for (const ResultText& entry : kResultTexts)
        if (entry.result == result)
            return entry.text;
    // Reached for a code without an entry, so the caller gets a printable string and never null.
    return "Unknown error.";
}
