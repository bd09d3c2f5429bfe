// A 30-second stereo Ogg Vorbis clip at 44100 Hz decompressed on load: through the clip and the
// audio kit (the clip's bytes handed over, the kit's decoder over them into a 16-bit sample)
// against libvorbisfile's ov_read_float loop over the same bytes into a float buffer.
#include "Runtime/Audio/AudioClip.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Framework/RunTool.h"

namespace
{
// The clip's bytes, made once: two tones with noise, encoded by Debian's Vorbis encoder.
const std::vector<uint8_t>& ThirtySecondOgg()
{
    // Filled on the first call that succeeds and handed out by reference afterwards. If a step
    // fails it stays empty, so the next call tries again and the benchmarks test empty() before
    // they use it.
    static std::vector<uint8_t> bytes;
    if (!bytes.empty())
        return bytes;
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/korva-clip-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return bytes;
    const std::string wave = std::string(folder) + "/tone.wav";
    const std::string ogg = std::string(folder) + "/tone.ogg";
    // oggenc runs only if sox returned 0. Thirty seconds at 44100 Hz make 1323000 frames, the
    // count the clip benchmark checks its result against.
    if (RunTool({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wave, "synth", "30", "sine", "440", "pinknoise", "vol", "0.5" }) == 0
        && RunTool({ "oggenc", "-Q", "-q", "5", "-o", ogg, wave }) == 0)
    {
        std::ifstream file(ogg, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The bytes are already in memory here, and the folder goes whether or not the tools
    // succeeded.
    RunTool({ "rm", "-rf", folder });
    return bytes;
}

// A device that takes every block and drops it, so that the run needs no sound card.
const FMOD_OUTPUT_DESCRIPTION& SilentDevice()
{
    // A static, because the kit is given its address and not a copy made here. The lambdas capture
    // nothing, which is what lets them turn into the plain function pointers the description
    // holds.
    static FMOD_OUTPUT_DESCRIPTION description = [] {
        FMOD_OUTPUT_DESCRIPTION made = {};
        made.name = "silent";
        made.getnumdrivers = [](FMOD_OUTPUT_STATE*, int* count) {
            *count = 1;
            return FMOD_OK;
        };
        made.getdrivercaps = [](FMOD_OUTPUT_STATE*, int, FMOD_CAPS* caps, int* rate, FMOD_SPEAKERMODE* mode) {
            *caps = FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
            *rate = 48000;
            *mode = FMOD_SPEAKERMODE_STEREO;
            return FMOD_OK;
        };
        made.init = [](FMOD_OUTPUT_STATE*, int, FMOD_INITFLAGS, int, int, int) { return FMOD_OK; };
        made.write = [](FMOD_OUTPUT_STATE*, const float*, unsigned int) { return FMOD_OK; };
        return made;
    }();
    return description;
}

AudioManager* BenchmarkAudioManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        return manager;
    // Set before the manager is produced and woken, so that the silent device is already the
    // default when the kit's output is chosen.
    FMOD_Output_SetDefault(&SilentDevice());
    if (Object::ClassIDToRTTI(kAudioClipClassID) == nullptr || Object::ClassIDToRTTI(kAudioManagerClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    AudioManager* manager = static_cast<AudioManager*>(Object::Produce(kAudioManagerClassID, 0, kMemBaseObject, kCreateOnMainThread));
    manager->Reset();
    // The manager is in the context before it wakes, so code reached from AwakeFromLoad can look
    // it up, and the next call here returns it instead of building another.
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    return manager;
}

void ClipDecompressOnLoadOgg30s(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = ThirtySecondOgg();
    AudioManager* manager = BenchmarkAudioManager();
    // The encoded clip and the manager are made before the timed loop, so neither the tools nor
    // the class setup counts towards the result.
    if (ogg.empty() || manager == nullptr || manager->GetFMODSystem() == nullptr)
    {
        state.SkipWithError("no clip or no kit");
        return;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(kAudioClipClassID, 0, kMemBaseObject, kCreateOnMainThread));
    for (auto _ : state)
    {
        // The same clip object takes the bytes anew on each iteration, so whatever replacing its
        // earlier contents costs is timed as well.
        const bool loaded = clip->SetAudioData(ogg.data(), (uint32_t)ogg.size(), false, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_OGGVORBIS, FMOD_SOUND_FORMAT_NONE);
        benchmark::DoNotOptimize(loaded);
        // The count is in frames, not in values over both channels: 30 * 44100 = 1323000, where
        // the values would be 2646000.
        if (!loaded || clip->GetSampleCount() != 30u * 44100u)
        {
            state.SkipWithError("the clip did not decode");
            break;
        }
    }
    DestroySingleObject(clip);
}

struct MemoryOgg
{
    const std::vector<uint8_t>* bytes;
    // Never beyond bytes->size(): ReadMemory advances by no more than is left and SeekMemory
    // refuses anything outside. ReadMemory's unsigned subtraction relies on this.
    size_t position;
};

// Works like fread and returns whole items. With 1000 bytes left, a request for 4096 items of size
// 1 copies 1000 and returns 1000; the next one returns 0, which reads as the end.
size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    MemoryOgg& ogg = *static_cast<MemoryOgg*>(source);
    const size_t wanted = size * count;
    const size_t left = ogg.bytes->size() - ogg.position;
    const size_t taken = wanted < left ? wanted : left;
    memcpy(buffer, ogg.bytes->data() + ogg.position, taken);
    ogg.position += taken;
    return size > 0 ? taken / size : 0;
}

// An offset of 0 from SEEK_END lands exactly on the size, which is allowed: libvorbisfile finds
// the length by seeking there and asking TellMemory. A refused seek leaves the position as it was.
int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    MemoryOgg& ogg = *static_cast<MemoryOgg*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (ogg_int64_t)ogg.position : (ogg_int64_t)ogg.bytes->size();
    if (base + offset < 0 || base + offset > (ogg_int64_t)ogg.bytes->size())
        return -1;
    ogg.position = (size_t)(base + offset);
    return 0;
}

long TellMemory(void* source)
{
    return (long)static_cast<MemoryOgg*>(source)->position;
}

void VorbisfileReadFloatOgg30s(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = ThirtySecondOgg();
    if (ogg.empty())
    {
        state.SkipWithError("no clip");
        return;
    }
    // Room for 2646000 interleaved floats, allocated once outside the loop so that the allocation
    // is not timed.
    std::vector<float> decoded(30u * 44100u * 2u);
    for (auto _ : state)
    {
        MemoryOgg source { &ogg, 0 };
        // The null entry is the close callback: the bytes belong to the static vector, so there is
        // nothing to close.
        const ov_callbacks callbacks = { &ReadMemory, &SeekMemory, nullptr, &TellMemory };
        OggVorbis_File vorbis;
        if (ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks) != 0)
        {
            state.SkipWithError("libvorbisfile did not open the clip");
            break;
        }
        size_t frames = 0;
        float** channels = nullptr;
        int section = 0;
        long got = 0;
        // Returns frames per channel, at most 4096 here, 0 at the end and a negative value on an
        // error; both of the latter stop the loop. The channel pointers lead into the decoder's
        // own buffers, so the samples are copied out before the next call.
        while ((got = ov_read_float(&vorbis, &channels, 4096, &section)) > 0)
        {
            // Frames beyond the 1323000 the buffer holds are decoded and counted but not stored.
            for (long i = 0; i < got && frames + (size_t)i < decoded.size() / 2; ++i)
            {
                // Interleaves the two channels: frame 5 goes to elements 10 and 11. Reading
                // channels[1] relies on the clip being stereo, as it was encoded.
                decoded[(frames + (size_t)i) * 2] = channels[0][i];
                decoded[(frames + (size_t)i) * 2 + 1] = channels[1][i];
            }
            frames += (size_t)got;
        }
        ov_clear(&vorbis);
        benchmark::DoNotOptimize(decoded.data());
        benchmark::DoNotOptimize(frames);
    }
}
}

BENCHMARK(ClipDecompressOnLoadOgg30s)->Unit(benchmark::kMillisecond);
BENCHMARK(VorbisfileReadFloatOgg30s)->Unit(benchmark::kMillisecond);
