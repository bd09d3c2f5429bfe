// Tests of the kit's memory hooks: every block goes through the hooks the engine installs, from
// whichever thread asks, the counts come back to nothing when the objects go, running out of
// memory at any allocation of a sound's creation fails it cleanly, without leaks, and the mixer
// thread mixes without allocating.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/AudioKitTestSystem.h"
#include "Tests/Framework/WaitUntil.h"

namespace
{
// Blocks handed out and not yet freed. Each test expects 0 once its system is gone.
std::atomic<int> gHookBlocks { 0 };
std::atomic<int> gHookCalls { 0 };
// How many more allocations may succeed: -1 sets no limit, 0 fails the next one, and a positive
// number counts down with each call.
std::atomic<int> gHookAllowed { -1 };
std::atomic<bool> gHookMisaligned { false };
std::atomic<int> gMixerThreadCalls { 0 };

const char kMixerThreadName[] = "AudioKit Mixer";

// The hooks run on whichever thread asks for memory, so the thread's name tells who is asking. The
// name has 14 characters and fits the 16 bytes that Linux allows with its terminator.
bool OnMixerThread()
{
    char name[16] = {};
    return pthread_getname_np(pthread_self(), name, sizeof(name)) == 0 && strcmp(name, kMixerThreadName) == 0;
}

// Whether a thread of this process has the mixer thread's name.
bool MixerThreadRuns()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        // A thread may end between the listing and this open. The read then fails and the entry is
        // passed over.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == kMixerThreadName)
            return true;
    }
    return false;
}

void* HookAlloc(unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
    // Calls are counted before the allowance is looked at, so a refused allocation still counts,
    // also against the mixer thread.
    ++gHookCalls;
    if (OnMixerThread())
        ++gMixerThreadCalls;
    if (gHookAllowed.load() == 0)
        return nullptr;
    if (gHookAllowed.load() > 0)
        --gHookAllowed;
    void* memory = nullptr;
    if (posix_memalign(&memory, 16, size) != 0)
        return nullptr;
    ++gHookBlocks;
    return memory;
}

// Always moves the block, so a caller that kept the old pointer would be caught out. It goes
// through HookAlloc, so the allowance and the thread count hold for reallocations as well, and on
// failure the old block is untouched.
void* HookRealloc(void* memory, unsigned int size, FMOD_MEMORY_TYPE type, const char* source)
{
    void* moved = HookAlloc(size, type, source);
    if (moved == nullptr)
        return nullptr;
    // The kit keeps each block's size ahead of it; the hook copies no more than that.
    size_t old = 0;
    memcpy(&old, memory, sizeof(old));
    // The 16 is the kit's header, which must move along with the contents. A block of 100 bytes
    // that grows to 200 arrives here with a size of 216, and 116 bytes are copied.
    memcpy(moved, memory, std::min<size_t>(old + 16, size));
    free(memory);
    // HookAlloc has counted the new block, so taking the old one off leaves the number of live
    // blocks unchanged.
    --gHookBlocks;
    return moved;
}

void HookFree(void* memory, FMOD_MEMORY_TYPE, const char*)
{
    // Only noted here, since the hook may run on any thread; the test checks the flag at its end.
    if (((uintptr_t)memory & 15) != 0)
        gHookMisaligned = true;
    --gHookBlocks;
    free(memory);
}

// Builds a whole WAV file in memory: PCM, mono, 22050 Hz, 44100 bytes a second, 2 bytes a frame,
// 16 bits. Every data byte is 0x10, so each sample is 4112 and not silence. For 30000 frames the
// data chunk has 60000 bytes and the RIFF size is 60036.
std::string MemoryWave(int frames)
{
    auto le16 = [](uint32_t v) { return std::string{ (char)(v & 0xFF), (char)(v >> 8) }; };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    const std::string data(frames * 2, '\x10');
    const std::string format = le16(1) + le16(1) + le32(22050) + le32(44100) + le16(2) + le16(16);
    const std::string chunks = "fmt " + le32(16) + format + "data" + le32((uint32_t)data.size()) + data;
    return "RIFF" + le32((uint32_t)(4 + chunks.size())) + "WAVE" + chunks;
}

FMOD_RESULT MemorySound(FMOD::System* system, const std::string& bytes, FMOD_MODE mode, FMOD::Sound** sound)
{
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // A sound opened from memory has no file to give its size, so the length must come with the
    // pointer.
    info.length = (unsigned int)bytes.size();
    return system->createSound(bytes.data(), FMOD_OPENMEMORY | FMOD_SOFTWARE | mode, &info, sound);
}

class AudioKitMemoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are cleared before the hooks go in, so that they count nothing but this
        // test's blocks.
        gHookBlocks = 0;
        gHookCalls = 0;
        gMixerThreadCalls = 0;
        gHookAllowed = -1;
        // Nothing of the kit may be alive when the hooks change.
        ASSERT_EQ(FMOD_Memory_Initialize(nullptr, 0, &HookAlloc, &HookRealloc, &HookFree, FMOD_MEMORY_ALL), FMOD_OK);
    }
    void TearDown() override
    {
        // Putting the system allocator back succeeds only when the kit holds no bytes, so this
        // call is also a leak check for every test of the fixture.
        gHookAllowed = -1;
        EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL), FMOD_OK);
    }
};
}

TEST_F(AudioKitMemoryTest, EveryBlockGoesThroughTheHooksAndComesBack)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    // Blocks live now, so other hooks would free them wrongly.
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL), FMOD_ERR_INITIALIZED);
    const std::string bytes = MemoryWave(30000);
    FMOD::Sound* sample = nullptr;
    FMOD::Sound* stream = nullptr;
    // A sound made on a loading thread goes through the same hooks.
    std::thread loader([&] {
        MemorySound(system, bytes, FMOD_CREATESAMPLE, &sample);
        MemorySound(system, bytes, FMOD_CREATESTREAM, &stream);
    });
    // The loader writes both pointers, so they may be read only after the join. The results are
    // checked here through the pointers rather than inside the thread.
    loader.join();
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(stream, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, stream, false, &channel), FMOD_OK);
    int current = 0, peak = 0;
    ASSERT_EQ(FMOD_Memory_GetStats(&current, &peak, false), FMOD_OK);
    // The sample alone holds 30000 frames of 2 bytes, which is 60000; the system, the stream and
    // the objects come on top.
    EXPECT_GT(current, 60000);
    EXPECT_GE(peak, current);
    EXPECT_GT(gHookBlocks.load(), 0);
    unsigned int used = 0;
    FMOD_MEMORY_USAGE_DETAILS details;
    ASSERT_EQ(system->getMemoryInfo(FMOD_MEMBITS_ALL, 0, &used, &details), FMOD_OK);
    EXPECT_EQ(details.values[FMOD_MEMORY_USAGE_DETAILS::kSampleData], 60000u);
    EXPECT_GT(details.values[FMOD_MEMORY_USAGE_DETAILS::kStreamBuffers], 0u);
    EXPECT_EQ(details.values[FMOD_MEMORY_USAGE_DETAILS::kNamedCount], 0u);
    EXPECT_LE(used, (unsigned int)current);
    // Neither sound is released by the test and the stream is still playing, so the zero counts
    // below show that releasing the system frees them too.
    system->release();
    ASSERT_EQ(FMOD_Memory_GetStats(&current, &peak, false), FMOD_OK);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(gHookBlocks.load(), 0);
    EXPECT_FALSE(gHookMisaligned.load());
}

TEST_F(AudioKitMemoryTest, RunningOutWhileMakingASoundFailsItWithoutLeaks)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
    ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    const std::string bytes = MemoryWave(5000);
    for (FMOD_MODE mode : { FMOD_CREATESAMPLE, FMOD_CREATESTREAM })
    {
        int current = 0;
        FMOD_Memory_GetStats(&current, nullptr, false);
        // Taken anew for each mode, because the pass before may have left the system holding a
        // different amount.
        const int before = current;
        bool made = false;
        // Allowing one more allocation each time reaches every allocation of the creation.
        for (int allowed = 0; allowed < 64 && !made; ++allowed)
        {
            // With 0 the first allocation fails, with 1 the second, and so on until the creation
            // gets through. A KitArray that had to grow at the limit would abort the process
            // instead of giving an error, so the creation must not depend on one there.
            gHookAllowed = allowed;
            FMOD::Sound* sound = nullptr;
            const FMOD_RESULT result = MemorySound(system, bytes, mode, &sound);
            // Lifted at once, so that only the creation runs short and not the release or the next
            // steps.
            gHookAllowed = -1;
            if (result == FMOD_OK)
            {
                made = true;
                sound->release();
                continue;
            }
            EXPECT_EQ(result, FMOD_ERR_MEMORY) << allowed;
            EXPECT_EQ(sound, nullptr);
            FMOD_Memory_GetStats(&current, nullptr, false);
            EXPECT_EQ(current, before) << "after " << allowed << " allocations";
        }
        // Fails if the creation still runs short with 63 allocations allowed; the limit of the
        // loop must then be raised.
        EXPECT_TRUE(made) << mode;
        // The system goes on working.
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(MemorySound(system, bytes, mode, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        EXPECT_EQ(system->update(), FMOD_OK);
        sound->release();
    }
    system->release();
    EXPECT_EQ(gHookBlocks.load(), 0);
}

// The mixer thread runs against the device's demand; a block it cannot mix without memory would
// be a gap in the sound, so it takes none, whatever plays.
TEST_F(AudioKitMemoryTest, TheMixerThreadMixesWithoutAllocating)
{
    {
        // The inner scope destroys the test system before the last check counts the blocks.
        AudioKitTestSystem::Options options;
        options.mixerThread = true;
        AudioKitTestSystem system(options);
        ASSERT_TRUE(system.IsReady());
        // The thread names itself when it starts, before it mixes.
        ASSERT_TRUE(WaitUntil(MixerThreadRuns));
        std::vector<float> tone(4096);
        // A sawtooth from -0.5 up to about 0.48 that repeats every 64 frames. The 4096 frames hold
        // 64 whole periods, so the loop point fits.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = (float)(i % 64) / 64.0f - 0.5f;
        FMOD::Channel* looping = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, system.MakeSample(tone, 1, 22050, FMOD_LOOP_NORMAL | FMOD_2D), false, &looping), FMOD_OK);
        looping->setFrequency(30000.0f);
        const std::string bytes = MemoryWave(30000);
        FMOD::Sound* stream = nullptr;
        ASSERT_EQ(MemorySound(system.Get(), bytes, FMOD_CREATESTREAM, &stream), FMOD_OK);
        FMOD::Channel* streaming = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, stream, false, &streaming), FMOD_OK);
        FMOD::DSP* lowpass = nullptr;
        ASSERT_EQ(system->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowpass), FMOD_OK);
        FMOD::ChannelGroup* master = nullptr;
        ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
        ASSERT_EQ(master->addDSP(lowpass, nullptr), FMOD_OK);

        const int frames = AudioKitTestSystem::kBlockFrames;
        std::vector<float> out((size_t)frames * system.Channels());
        const int callsBefore = gHookCalls.load();
        for (uint64_t rendered = 0; rendered < 32u * frames; rendered += frames)
        {
            // Waits until the mixer thread is two blocks past what has been taken, so that the
            // blocks come from that thread. The last round starts at 31 blocks and waits for 33,
            // which covers the clock check below.
            ASSERT_TRUE(WaitUntil([&] { return system.Clock() >= rendered + 2 * frames; }));
            system.RenderOnly(out.data(), frames);
            system->update();
        }
        EXPECT_GE(system.Clock(), 32u * frames);
        // Counts from the moment the thread has its name, not just during the loop. The other
        // threads may allocate freely, and the message tells how often they did.
        EXPECT_EQ(gMixerThreadCalls.load(), 0) << "of " << gHookCalls.load() - callsBefore << " allocations while mixing";
        lowpass->release();
        stream->release();
    }
    EXPECT_EQ(gHookBlocks.load(), 0);
}
