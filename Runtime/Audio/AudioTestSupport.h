// Test support of the audio classes: an installed output standing in for the sound device (it
// reports its drivers and speaker mode, may refuse to start, takes blocks only when the test lets
// it and keeps every block the mixer hands it, so a test reads back exactly what was mixed), record
// drivers that deliver a known signal, the stored record of the audio manager, WAV bytes of given
// samples, and a fixture with a started audio manager on that device.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Tests/Framework/WaitUntil.h"

struct AudioTestDevice
{
    std::atomic<int> drivers { 1 };
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO;
    std::atomic<int> initResult { FMOD_OK };
    std::atomic<int> inits { 0 };
    int initChannels = 0;
    std::atomic<int> initRate { 0 };
    std::atomic<int> granted { 0 };
    std::atomic<int> written { 0 };
    std::mutex capturedLock;
    std::vector<float> captured;

    static AudioTestDevice& Of(FMOD_OUTPUT_STATE* state) { return *static_cast<AudioTestDevice*>(state->plugindata); }

    FMOD_OUTPUT_DESCRIPTION Description()
    {
        FMOD_OUTPUT_DESCRIPTION description = {};
        description.name = "test device";
        description.getnumdrivers = [](FMOD_OUTPUT_STATE* state, int* count) {
            *count = Of(state).drivers.load();
            return FMOD_OK;
        };
        description.getdrivercaps = [](FMOD_OUTPUT_STATE* state, int, FMOD_CAPS* caps, int* rate, FMOD_SPEAKERMODE* mode) {
            *caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
            *rate = 48000;
            *mode = Of(state).mode;
            return FMOD_OK;
        };
        description.init = [](FMOD_OUTPUT_STATE* state, int, FMOD_INITFLAGS, int rate, int channels, int) {
            AudioTestDevice& device = Of(state);
            ++device.inits;
            device.initChannels = channels;
            device.initRate = rate;
            return (FMOD_RESULT)device.initResult.load();
        };
        description.write = [](FMOD_OUTPUT_STATE* state, const float* buffer, unsigned int frames) {
            AudioTestDevice& device = Of(state);
            {
                std::lock_guard<std::mutex> guard(device.capturedLock);
                device.captured.insert(device.captured.end(), buffer, buffer + (size_t)frames * (size_t)device.initChannels);
            }
            --device.granted;
            ++device.written;
            return FMOD_OK;
        };
        description.getblockswanted = [](FMOD_OUTPUT_STATE* state) { return Of(state).granted.load(); };
        description.userdata = this;
        return description;
    }

    // Lets the device take the blocks and waits until the mixer has handed them over.
    void Advance(int blocks)
    {
        const int target = written.load() + blocks;
        granted += blocks;
        ASSERT_TRUE(WaitUntil([&] { return written.load() >= target; }));
    }

    std::vector<float> Captured()
    {
        std::lock_guard<std::mutex> guard(capturedLock);
        return captured;
    }
};

// Record drivers standing in for capture devices: each reports its given name and sample-format
// caps, and a read delivers the frames the test has let arrive, frame n of a recording holding
// Signal(n). Installed for the kit systems made after Install until Remove.
struct SimulatedRecordDrivers
{
    std::vector<std::string> names;
    FMOD_CAPS caps = FMOD_CAPS_OUTPUT_FORMAT_PCM16;
    std::atomic<int> startResult { FMOD_OK };
    std::atomic<int> startedFrequency { 0 };
    std::atomic<unsigned int> arriving { 0 };
    std::atomic<unsigned int> delivered { 0 };

    static int16_t Signal(unsigned int frame) { return (int16_t)((int)(frame * 37u % 20000u) - 10000); }
    static SimulatedRecordDrivers& Of(void* userdata) { return *static_cast<SimulatedRecordDrivers*>(userdata); }

    void Install()
    {
        m_Description = {};
        m_Description.getnumdrivers = [](void* userdata, int* count) {
            *count = (int)Of(userdata).names.size();
            return FMOD_OK;
        };
        m_Description.getdriverinfo = [](void* userdata, int id, char* name, int length) {
            const std::string& driverName = Of(userdata).names.at((size_t)id);
            snprintf(name, (size_t)length, "%s", driverName.c_str());
            return FMOD_OK;
        };
        m_Description.getdrivercaps = [](void* userdata, int, FMOD_CAPS* caps, int* minimum, int* maximum) {
            *caps = Of(userdata).caps;
            *minimum = 8000;
            *maximum = 96000;
            return FMOD_OK;
        };
        m_Description.start = [](void* userdata, int, int frequency, int) {
            SimulatedRecordDrivers& drivers = Of(userdata);
            drivers.startedFrequency = frequency;
            drivers.delivered = 0;
            return (FMOD_RESULT)drivers.startResult.load();
        };
        m_Description.read = [](void* userdata, int, short* buffer, unsigned int maxFrames, unsigned int* frames) {
            SimulatedRecordDrivers& drivers = Of(userdata);
            *frames = std::min(maxFrames, drivers.arriving.load());
            for (unsigned int i = 0; i < *frames; ++i)
                buffer[i] = Signal(drivers.delivered + i);
            drivers.delivered += *frames;
            drivers.arriving -= *frames;
            return FMOD_OK;
        };
        m_Description.stop = [](void*, int) { return FMOD_OK; };
        m_Description.userdata = this;
        FMOD_Record_SetDefault(&m_Description);
    }

    void Remove() { FMOD_Record_SetDefault(nullptr); }

private:
    FMOD_RECORD_DESCRIPTION m_Description = {};
};

// The stored record of the manager, byte by byte: four floats, two ints and a bool, no padding.
struct StoredAudioSettings
{
    float volume = 1.0f;
    float rolloffScale = 1.0f;
    float speedOfSound = 347.0f;
    float dopplerFactor = 1.0f;
    int speakerMode = 2;
    int dspBufferSize = 0;
    bool disableAudio = false;

    dynamic_array<uint8_t> Bytes() const
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        auto put = [&bytes](const void* value, size_t size) {
            const uint8_t* at = static_cast<const uint8_t*>(value);
            for (size_t i = 0; i < size; ++i)
                bytes.push_back(at[i]);
        };
        put(&volume, 4);
        put(&rolloffScale, 4);
        put(&speedOfSound, 4);
        put(&dopplerFactor, 4);
        put(&speakerMode, 4);
        put(&dspBufferSize, 4);
        const uint8_t disable = disableAudio ? 1 : 0;
        put(&disable, 1);
        return bytes;
    }
};

// A canonical 16-bit PCM WAV file of the samples (channels interleaved).
inline std::vector<uint8_t> MakeWav16(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<uint8_t> bytes;
    auto put32 = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    };
    auto put16 = [&bytes](uint32_t value) {
        bytes.push_back((uint8_t)value);
        bytes.push_back((uint8_t)(value >> 8));
    };
    auto tag = [&bytes](const char* text) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)text[i]);
    };
    const uint32_t dataBytes = (uint32_t)(samples.size() * 2);
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16((uint32_t)channels);
    put32((uint32_t)rate);
    put32((uint32_t)(rate * channels * 2));
    put16((uint32_t)(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (int16_t sample : samples)
        put16((uint16_t)sample);
    return bytes;
}

// An audio manager whose kit mixes, on its own thread, into the test device at 48000 Hz in blocks
// of 1024 stereo frames; the manager sits in the manager context while it runs.
class AudioManagerOnTestDevice
{
protected:
    enum { kRate = 48000, kBlock = 1024 };

    void InstallTestDevice()
    {
        m_Description = m_Device.Description();
        FMOD_Output_SetDefault(&m_Description);
    }

    void RemoveTestDevice()
    {
        StopManager();
        FMOD_Output_SetDefault(nullptr);
    }

    void StartManager(const StoredAudioSettings& settings)
    {
        StopManager();
        {
            std::lock_guard<std::mutex> guard(m_Device.capturedLock);
            m_Device.captured.clear();
        }
        m_Manager = static_cast<AudioManager*>(Object::Produce(kAudioManagerClassID, 0, kMemBaseObject, kCreateOnMainThread));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        dynamic_array<uint8_t> bytes = settings.Bytes();
        ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(*m_Manager, bytes));
        m_Manager->AwakeFromLoad(kAwakeLoadedFromDisk);
        ASSERT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    }

    void StopManager()
    {
        if (m_Manager == nullptr)
            return;
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }

    uint64_t Clock() const
    {
        unsigned int hi = 0, lo = 0;
        m_Manager->GetFMODSystem()->getDSPClock(&hi, &lo);
        return ((uint64_t)hi << 32) | lo;
    }

    // The left output channel of the frames mixed from the given frame of the clock on.
    std::vector<float> LeftFrom(uint64_t frame)
    {
        const std::vector<float> all = m_Device.Captured();
        std::vector<float> left;
        for (size_t i = (size_t)frame * 2; i < all.size(); i += 2)
            left.push_back(all[i]);
        return left;
    }

    // The first frame from the given one on that is not silent, or -1.
    long FirstSound(uint64_t from)
    {
        const std::vector<float> left = LeftFrom(from);
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f)
                return (long)i;
        return -1;
    }

    AudioTestDevice m_Device;
    FMOD_OUTPUT_DESCRIPTION m_Description = {};
    AudioManager* m_Manager = nullptr;
};

// Game objects over such a manager.
class AudioKitFixture : public GameObjectFixture, public AudioManagerOnTestDevice
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        InstallTestDevice();
        StartManager(StoredAudioSettings());
    }

    void TearDown() override
    {
        RemoveTestDevice();
        GameObjectFixture::TearDown();
    }

    // A game object with a Transform at the position, not yet active.
    Korva::GameObject* MakePlacedGameObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        gameObject->AddComponentInternal(transform);
        transform->SetPosition(position);
        return gameObject;
    }

    // A source on an active game object of its own at the position.
    AudioSource* MakeSource(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Korva::GameObject* gameObject = MakePlacedGameObject(name, position);
        AudioSource* source = Make<AudioSource>(kAudioSourceClassID);
        gameObject->AddComponentInternal(source);
        gameObject->Activate();
        return source;
    }
};
