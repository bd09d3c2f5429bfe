// The audio kit's plain types: result codes, mode and flag bits, the enumerations stored data
// carries (sound types and sample formats), speaker modes, the creation record of sounds, DSP
// descriptions, reverb records and the callback signatures the engine hands the kit. The
// numbers that stored data and the engine rely on are fixed here; the kit's own objects are in
// AudioKit.h.
#pragma once

#include <cstdint>

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class Reverb;
}

typedef struct FMOD_SYSTEM FMOD_SYSTEM;
typedef struct FMOD_SOUND FMOD_SOUND;
typedef struct FMOD_CHANNEL FMOD_CHANNEL;
typedef struct FMOD_DSP FMOD_DSP;

typedef int FMOD_BOOL;
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_INITFLAGS;
typedef unsigned int FMOD_CAPS;
typedef unsigned int FMOD_TIMEUNIT;
typedef unsigned int FMOD_MEMORY_TYPE;
typedef unsigned int FMOD_MEMORYBITS;
typedef unsigned int FMOD_DEBUGLEVEL;

enum FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_BADCOMMAND = 1,
    FMOD_ERR_CHANNEL_ALLOC = 2,
    FMOD_ERR_CHANNEL_STOLEN = 3,
    FMOD_ERR_DSP_CONNECTION = 4,
    FMOD_ERR_FILE_BAD = 5,
    FMOD_ERR_FILE_COULDNOTSEEK = 6,
    FMOD_ERR_FILE_EOF = 7,
    FMOD_ERR_FILE_NOTFOUND = 8,
    // Data that no decoder of the kit reads: a bad or truncated header, a codec the kit lacks.
    FMOD_ERR_FORMAT = 9,
    FMOD_ERR_INITIALIZED = 10,
    FMOD_ERR_INVALID_FLOAT = 11,
    FMOD_ERR_INVALID_PARAM = 12,
    FMOD_ERR_INVALID_POSITION = 13,
    FMOD_ERR_INVALID_SPEAKER = 14,
    FMOD_ERR_MEMORY = 15,
    FMOD_ERR_NEEDS3D = 16,
    FMOD_ERR_NOTREADY = 17,
    FMOD_ERR_OUTPUT_FORMAT = 18,
    FMOD_ERR_OUTPUT_INIT = 19,
    FMOD_ERR_OUTPUT_NODRIVERS = 20,
    FMOD_ERR_RECORD = 21,
    FMOD_ERR_TOOMANYCHANNELS = 22,
    FMOD_ERR_UNINITIALIZED = 23,
    FMOD_ERR_UNSUPPORTED = 24,
    // The engine tests ended channels for this value: a handle whose channel is gone.
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_RESULT_COUNT
};

// The text for a result; one per code, "Unknown error." outside the table.
const char* FMOD_ErrorString(FMOD_RESULT result);

// Mode bits of sounds and channels.
enum : FMOD_MODE
{
    FMOD_DEFAULT = 0x00000000,
    FMOD_LOOP_OFF = 0x00000001,
    FMOD_LOOP_NORMAL = 0x00000002,
    FMOD_LOOP_BIDI = 0x00000004,
    FMOD_2D = 0x00000008,
    FMOD_3D = 0x00000010,
    FMOD_HARDWARE = 0x00000020,
    FMOD_SOFTWARE = 0x00000040,
    FMOD_CREATESTREAM = 0x00000080,
    FMOD_CREATESAMPLE = 0x00000100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x00000200,
    FMOD_OPENUSER = 0x00000400,
    FMOD_OPENMEMORY = 0x00000800,
    FMOD_OPENRAW = 0x00001000,
    FMOD_OPENONLY = 0x00002000,
    FMOD_ACCURATETIME = 0x00004000,
    FMOD_MPEGSEARCH = 0x00008000,
    FMOD_NONBLOCKING = 0x00010000,
    FMOD_UNIQUE = 0x00020000,
    FMOD_3D_HEADRELATIVE = 0x00040000,
    FMOD_3D_WORLDRELATIVE = 0x00080000,
    FMOD_3D_LOGROLLOFF = 0x00100000,
    FMOD_3D_LINEARROLLOFF = 0x00200000,
    FMOD_UNICODE = 0x01000000,
    FMOD_IGNORETAGS = 0x02000000,
    FMOD_3D_CUSTOMROLLOFF = 0x04000000,
    FMOD_OPENMEMORY_POINT = 0x10000000
};

enum : FMOD_INITFLAGS
{
    FMOD_INIT_NORMAL = 0x00000000,
    // Streams are decoded in System::update instead of on the kit's stream thread.
    FMOD_INIT_STREAM_FROM_UPDATE = 0x00000001,
    FMOD_INIT_ENABLE_PROFILE = 0x00000020,
    // The mixer runs one block in each System::update instead of on its own thread.
    FMOD_INIT_SYNCMIXERWITHUPDATE = 0x00400000
};

enum : FMOD_TIMEUNIT
{
    FMOD_TIMEUNIT_MS = 0x00000001,
    FMOD_TIMEUNIT_PCM = 0x00000002,
    FMOD_TIMEUNIT_PCMBYTES = 0x00000004,
    FMOD_TIMEUNIT_RAWBYTES = 0x00000008
};

enum : FMOD_CAPS
{
    FMOD_CAPS_NONE = 0x00000000,
    FMOD_CAPS_HARDWARE = 0x00000001,
    FMOD_CAPS_OUTPUT_MULTICHANNEL = 0x00000004,
    FMOD_CAPS_OUTPUT_FORMAT_PCM8 = 0x00000008,
    FMOD_CAPS_OUTPUT_FORMAT_PCM16 = 0x00000010,
    FMOD_CAPS_OUTPUT_FORMAT_PCM24 = 0x00000020,
    FMOD_CAPS_OUTPUT_FORMAT_PCM32 = 0x00000040,
    FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x00000080
};

enum : FMOD_MEMORY_TYPE
{
    FMOD_MEMORY_NORMAL = 0x00000000,
    FMOD_MEMORY_STREAM_FILE = 0x00000001,
    FMOD_MEMORY_STREAM_DECODE = 0x00000002,
    FMOD_MEMORY_ALL = 0xFFFFFFFF
};

enum : FMOD_MEMORYBITS
{
    FMOD_MEMBITS_ALL = 0xFFFFFFFF
};

enum FMOD_SOUND_TYPE
{
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_AIFF = 2,
    FMOD_SOUND_TYPE_GCADPCM = 9,
    FMOD_SOUND_TYPE_IT = 10,
    FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 19,
    FMOD_SOUND_TYPE_WAV = 20,
    FMOD_SOUND_TYPE_XM = 21,
    FMOD_SOUND_TYPE_XMA = 22
};

enum FMOD_SOUND_FORMAT
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
    FMOD_SOUND_FORMAT_MAX
};

// Fixed to int, as scripts and stored settings hand any number: the kit refuses one outside the
// table rather than the number being no value of the type.
// Stored integers become these enumerations only through the checks below: a value past an
// enumeration's range is no value of it. Unknown values give the UNKNOWN type and no format.
inline bool FMOD_IsKnownSoundType(int value)
{
    switch (value)
    {
    case FMOD_SOUND_TYPE_UNKNOWN: case FMOD_SOUND_TYPE_AIFF: case FMOD_SOUND_TYPE_GCADPCM: case FMOD_SOUND_TYPE_IT:
    case FMOD_SOUND_TYPE_MOD: case FMOD_SOUND_TYPE_MPEG: case FMOD_SOUND_TYPE_OGGVORBIS: case FMOD_SOUND_TYPE_RAW:
    case FMOD_SOUND_TYPE_S3M: case FMOD_SOUND_TYPE_USER: case FMOD_SOUND_TYPE_WAV: case FMOD_SOUND_TYPE_XM:
    case FMOD_SOUND_TYPE_XMA: return true;
    default: return false;
    }
}
inline FMOD_SOUND_TYPE FMOD_SoundTypeFromInt(int value)
{
    return FMOD_IsKnownSoundType(value) ? (FMOD_SOUND_TYPE)value : FMOD_SOUND_TYPE_UNKNOWN;
}
inline bool FMOD_IsKnownSoundFormat(int value)
{
    return value >= FMOD_SOUND_FORMAT_NONE && value < FMOD_SOUND_FORMAT_MAX;
}
inline FMOD_SOUND_FORMAT FMOD_SoundFormatFromInt(int value)
{
    return FMOD_IsKnownSoundFormat(value) ? (FMOD_SOUND_FORMAT)value : FMOD_SOUND_FORMAT_NONE;
}

enum FMOD_SPEAKERMODE : int
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    // Stereo-compatible matrix-encoded 5.1.
    FMOD_SPEAKERMODE_SRS5_1_MATRIX = 7,
    FMOD_SPEAKERMODE_MAX
};

enum FMOD_OUTPUTTYPE
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_UNKNOWN = 1,
    // Mixes on a real-time clock and drops the result.
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
    // Mixes one block in each System::update and drops it.
    FMOD_OUTPUTTYPE_NOSOUND_NRT = 4,
    // Mixes one block in each System::update into the WAV file named by the init's driver data.
    FMOD_OUTPUTTYPE_WAVWRITER_NRT = 5,
    // A streaming OpenAL source on the default device, or on the device the init's driver data
    // names (a loopback device that its owner renders).
    FMOD_OUTPUTTYPE_OPENAL = 6,
    // The output installed with FMOD_Output_SetDefault.
    FMOD_OUTPUTTYPE_PLUGIN = 7,
    FMOD_OUTPUTTYPE_MAX
};

enum FMOD_DSP_RESAMPLER
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1,
    FMOD_DSP_RESAMPLER_CUBIC = 2,
    FMOD_DSP_RESAMPLER_SPLINE = 3,
    FMOD_DSP_RESAMPLER_MAX
};

enum FMOD_DELAYTYPE
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_MAX
};

enum FMOD_CHANNELINDEX
{
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2
};

enum FMOD_SYSTEM_CALLBACKTYPE
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
    FMOD_SYSTEM_CALLBACKTYPE_MEMORYALLOCATIONFAILED = 1,
    FMOD_SYSTEM_CALLBACKTYPE_MAX
};

enum FMOD_DSP_TYPE
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_OSCILLATOR = 2,
    FMOD_DSP_TYPE_LOWPASS = 3,
    FMOD_DSP_TYPE_ITLOWPASS = 4,
    FMOD_DSP_TYPE_HIGHPASS = 5,
    FMOD_DSP_TYPE_ECHO = 6,
    FMOD_DSP_TYPE_FLANGE = 7,
    FMOD_DSP_TYPE_DISTORTION = 8,
    FMOD_DSP_TYPE_NORMALIZE = 9,
    FMOD_DSP_TYPE_PARAMEQ = 10,
    FMOD_DSP_TYPE_PITCHSHIFT = 11,
    FMOD_DSP_TYPE_CHORUS = 12,
    FMOD_DSP_TYPE_REVERB = 13,
    FMOD_DSP_TYPE_ITECHO = 14,
    FMOD_DSP_TYPE_COMPRESSOR = 15,
    FMOD_DSP_TYPE_SFXREVERB = 17,
    FMOD_DSP_TYPE_LOWPASS_SIMPLE = 18,
    FMOD_DSP_TYPE_DELAY = 19,
    FMOD_DSP_TYPE_TREMOLO = 20,
    FMOD_DSP_TYPE_MAX,
    FMOD_DSP_TYPE_FORCEINT = 65536
};

// Fixed to int for the same reason: scripts name windows by number.
enum FMOD_DSP_FFT_WINDOW : int
{
    FMOD_DSP_FFT_WINDOW_RECT = 0,
    FMOD_DSP_FFT_WINDOW_TRIANGLE = 1,
    FMOD_DSP_FFT_WINDOW_HAMMING = 2,
    FMOD_DSP_FFT_WINDOW_HANNING = 3,
    FMOD_DSP_FFT_WINDOW_BLACKMAN = 4,
    FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS = 5,
    FMOD_DSP_FFT_WINDOW_MAX
};

struct FMOD_VECTOR
{
    float x, y, z;
};

// Callbacks the engine gives the kit.
typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* sourcestr);

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1, void* commanddata2);
// The gain of a channel at a distance from the listener, asked for every 3D channel whose mode
// has FMOD_3D_CUSTOMROLLOFF.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD_CHANNEL* channel, float distance);

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD_SOUND* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT postype);

// What createSound is told beyond the name and mode; cbsize is the record's size (216).
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    // Bytes: of the data in memory, of the file part from fileoffset, or of a user sound.
    unsigned int length;
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    FMOD_SOUND_FORMAT format;
    // Frames a stream decodes ahead of the mixer.
    unsigned int decodebuffersize;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    void* userdata;
    FMOD_SOUND_TYPE suggestedsoundtype;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    unsigned char reserved[120];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216, "the creation record's size is its cbsize");

// A custom DSP's state as its callbacks see it: the unit itself and what the description gave.
struct FMOD_DSP_STATE
{
    FMOD_DSP* instance;
    void* plugindata;
};

typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* dsp_state);
// Processes length frames: inbuffer holds inchannels interleaved floats per frame, outbuffer
// takes outchannels; the chain's channel count is passed for both.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* dsp_state, float* inbuffer, float* outbuffer, unsigned int length, int inchannels, int outchannels);

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    // 0: whatever channel count the chain carries.
    int channels;
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_READCALLBACK read;
    void* userdata;
};

struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};

struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    FMOD::DSP* ConnectionPoint;
};

// The kit's memory by what it holds, in this order; the record has 48 entries, those past the
// named ones are always 0.
struct FMOD_MEMORY_USAGE_DETAILS
{
    enum
    {
        kOther,
        kSystem,
        kOutput,
        kChannels,
        kChannelGroups,
        kCodecs,
        kFiles,
        kSounds,
        kSampleData,
        kStreamBuffers,
        kDSPUnits,
        kDSPBuffers,
        kReverbs,
        kRecordBuffers,
        kNamedCount,
        kCount = 48
    };
    unsigned int values[kCount];
};

// An output the kit can be told to use: the system's mixer hands it every block it mixes. Used
// where no OpenAL device serves, and by tests that stand in for a device.
struct FMOD_OUTPUT_STATE
{
    void* plugindata;
};

struct FMOD_OUTPUT_DESCRIPTION
{
    const char* name;
    FMOD_RESULT (*getnumdrivers)(FMOD_OUTPUT_STATE* state, int* numdrivers);
    FMOD_RESULT (*getdriverinfo)(FMOD_OUTPUT_STATE* state, int id, char* name, int namelen);
    FMOD_RESULT (*getdrivercaps)(FMOD_OUTPUT_STATE* state, int id, FMOD_CAPS* caps, int* outputrate, FMOD_SPEAKERMODE* speakermode);
    FMOD_RESULT (*init)(FMOD_OUTPUT_STATE* state, int selecteddriver, FMOD_INITFLAGS flags, int outputrate, int outputchannels, int dspbufferlength);
    FMOD_RESULT (*close)(FMOD_OUTPUT_STATE* state);
    // One mixed block of frames × output channels interleaved floats.
    FMOD_RESULT (*write)(FMOD_OUTPUT_STATE* state, const float* buffer, unsigned int frames);
    void* userdata;
    // How many blocks a device with a clock of its own takes now; without it the kit paces the
    // output on the real-time clock.
    int (*getblockswanted)(FMOD_OUTPUT_STATE* state);
};

// A recording device the kit can be told to use in place of OpenAL's capture devices: the kit
// asks it for the samples that arrived since the last update.
struct FMOD_RECORD_DESCRIPTION
{
    FMOD_RESULT (*getnumdrivers)(void* userdata, int* numdrivers);
    FMOD_RESULT (*getdriverinfo)(void* userdata, int id, char* name, int namelen);
    FMOD_RESULT (*getdrivercaps)(void* userdata, int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency);
    FMOD_RESULT (*start)(void* userdata, int id, int frequency, int channels);
    // Copies up to maxframes 16-bit frames that have arrived; answers their count.
    FMOD_RESULT (*read)(void* userdata, int id, short* buffer, unsigned int maxframes, unsigned int* frames);
    FMOD_RESULT (*stop)(void* userdata, int id);
    void* userdata;
};

// Process-wide kit functions.
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc, FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree, FMOD_MEMORY_TYPE memtypeflags);
FMOD_RESULT FMOD_Memory_GetStats(int* currentalloced, int* maxalloced, bool blocking);
FMOD_RESULT FMOD_Debug_SetLevel(FMOD_DEBUGLEVEL level);
FMOD_RESULT FMOD_Debug_GetLevel(FMOD_DEBUGLEVEL* level);
FMOD_RESULT FMOD_System_Create(FMOD::System** system);
// The output that FMOD_OUTPUTTYPE_AUTODETECT picks in systems initialised from now on, in place
// of OpenAL; null gives OpenAL back. The description must outlive those systems.
FMOD_RESULT FMOD_Output_SetDefault(const FMOD_OUTPUT_DESCRIPTION* description);
// The recording devices of systems created from now on, in place of OpenAL's; null gives
// OpenAL's back.
FMOD_RESULT FMOD_Record_SetDefault(const FMOD_RECORD_DESCRIPTION* description);
