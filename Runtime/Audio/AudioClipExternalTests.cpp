// Clips fed from outside: the sound type a download's URL gives and the refusals, the kit's file
// callbacks over a download still arriving (a scripted download, whose partial data may only be
// read under its lock), seeking, unbinding, the movie byte queue, and a real download from a
// loopback server played while its body is held back.
#include "Runtime/Audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Export/WWW.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/ScriptedDownload.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/WaitUntil.h"

namespace
{
// A file that cannot be opened gives an empty vector and no error, so a test that depends on the
// bytes checks their size first.
std::vector<uint8_t> ThemeSound(const char* name)
{
    std::ifstream file(std::string("/usr/share/sounds/freedesktop/stereo/") + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One channel of 16-bit samples, so 4800 frames are 9600 bytes of data behind a 44-byte header,
// 9644 in all. The peak of 8000 stays well inside the 16-bit range.
std::vector<uint8_t> ToneWav(int frames)
{
    std::vector<int16_t> samples((size_t)frames);
    for (int i = 0; i < frames; ++i)
        samples[(size_t)i] = (int16_t)(8000.0 * sin(i * 0.05));
    return MakeWav16(samples, 1, 48000);
}

class AudioClipExternalTest : public AudioKitFixture
{
protected:
    // The clip the module makes for the download, or null; a refusal must leave no clip.
    AudioClip* ClipFor(ScriptedDownload& download, bool stream, int type = 0)
    {
        // A refusal returns no pointer to look at, so the count of living clips is what shows that
        // the clip made for the attempt is gone again.
        const int before = AudioClip::s_AudioClipCount;
        AudioClip* clip = m_Module.CreateAudioClipFromWWW(download, false, stream, type);
        if (clip == nullptr)
        {
            EXPECT_EQ(AudioClip::s_AudioClipCount, before) << "the refused clip was destroyed";
        }
        return clip;
    }

    AudioModule m_Module;
};
}

TEST_F(AudioClipExternalTest, TheURLsExtensionGivesTheTypeOrTheRefusal)
{
    const std::vector<uint8_t> ogg = ThemeSound("bell.oga");
    ASSERT_FALSE(ogg.empty());
    // The query is cut off before the extension is taken, so music.dat?format=ogg counts as dat
    // and is refused, while music.ogg?v=1 is ogg. Upper case is folded. The mp3 is refused
    // streamed or not, the xm only when streamed.
    const struct
    {
        const char* url;
        bool stream;
        int type;
        // Null where a clip is expected; only then is the type compared.
        const char* message;
    } cases[] = {
        { "http://127.0.0.1/music.OGG", false, FMOD_SOUND_TYPE_OGGVORBIS, nullptr },
        { "http://127.0.0.1/music.ogg?v=1", true, FMOD_SOUND_TYPE_OGGVORBIS, nullptr },
        { "http://127.0.0.1/music.ogg#start", false, FMOD_SOUND_TYPE_OGGVORBIS, nullptr },
        { "http://127.0.0.1/music.mp3", false, 0, "Streaming of 'mp3' on this platform is not supported" },
        { "http://127.0.0.1/music.mp3", true, 0, "Streaming of 'mp3' on this platform is not supported" },
        { "http://127.0.0.1/song.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play." },
        { "http://127.0.0.1/song.xm", false, FMOD_SOUND_TYPE_XM, nullptr },
        { "http://127.0.0.1/music", false, 0, "Unable to determine the audio type from the URL (http://127.0.0.1/music) . Please specify the type." },
        { "http://127.0.0.1/music.dat?format=ogg", false, 0, "Unable to determine the audio type from the URL (http://127.0.0.1/music.dat?format=ogg) . Please specify the type." },
    };
    for (const auto& test : cases)
    {
        ScriptedDownload* download = ScriptedDownload::Make(test.url, ogg);
        TestLogCapture log;
        // Nothing has arrived yet, so the type or the refusal can come from the URL alone. A sound
        // that cannot be made at this point is no failure: InitStream still succeeds and the sound
        // is tried again later.
        AudioClip* clip = ClipFor(*download, test.stream);
        if (test.message != nullptr)
        {
            EXPECT_EQ(clip, nullptr) << test.url;
            EXPECT_EQ(log.Count(test.message), 1) << test.url << ": " << log.Text();
            EXPECT_EQ(download->GetAudioClip(), nullptr) << test.url;
            // InitStream refuses before it retains the download or sets its clip, so only the
            // test's own reference is left.
            EXPECT_EQ(download->GetReferenceCount(), 1) << test.url;
        }
        else
        {
            ASSERT_NE(clip, nullptr) << test.url << ": " << log.Text();
            EXPECT_EQ(clip->GetType(), test.type) << test.url;
            EXPECT_EQ(download->GetAudioClip(), clip) << test.url;
            // One reference is the test's, the other was taken by the clip when it bound the
            // download.
            EXPECT_EQ(download->GetReferenceCount(), 2) << test.url;
            // Complete, it loads (the bytes are Ogg Vorbis, whatever the name says).
            download->ArriveAll();
            EXPECT_TRUE(clip->ReadyToPlay()) << test.url;
            DestroySingleObject(clip);
        }
        // Holds on both paths: a refused clip never took a reference, and a destroyed one has
        // given its own back.
        EXPECT_EQ(download->GetReferenceCount(), 1) << test.url;
        download->Release();
    }
}

TEST_F(AudioClipExternalTest, ANonStreamedDownloadPlaysOnceComplete)
{
    const std::vector<uint8_t> wave = ToneWav(4800);
    ScriptedDownload* download = ScriptedDownload::Make("http://127.0.0.1/tone.wav", wave);
    AudioClip* clip = ClipFor(*download, false);
    ASSERT_NE(clip, nullptr);
    // One byte and a hundredth of progress short. For a download that is not streamed,
    // CreateExternalSound waits until the progress is exactly 1.0, so no sound is tried here.
    download->Arrive(wave.size() - 1, 0.99f);
    EXPECT_FALSE(clip->ReadyToPlay());
    EXPECT_EQ(clip->GetSound(), nullptr);
    download->ArriveAll();
    // The earlier attempts did not mark the download as unplayable, so asking again after the last
    // byte makes the sound.
    ASSERT_TRUE(clip->ReadyToPlay());
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    EXPECT_FALSE(clip->IsFMODStream());
    // Destroyed before the download: the download forgets the clip and keeps one reference.
    DestroySingleObject(clip);
    EXPECT_EQ(download->GetAudioClip(), nullptr);
    EXPECT_EQ(download->GetReferenceCount(), 1);
    download->Release();
}

TEST_F(AudioClipExternalTest, AStreamedWavKeepsTheSamplesItsSizeEstimateFallsShortOf)
{
    // The size of a download still arriving is estimated from its progress, which runs apart
    // from the bytes: 4000 of 9644 bytes at a progress of 0.5 estimate 8000.
    const std::vector<uint8_t> wave = ToneWav(4800);
    ScriptedDownload* download = ScriptedDownload::Make("http://127.0.0.1/tone.wav", wave);
    // Some bytes and a progress above zero have to be there before the clip is made, or WWWOpen
    // could not estimate a size and would answer not ready.
    download->Arrive(4000, 0.5f);
    AudioClip* clip = ClipFor(*download, true);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->ReadyToPlay());
    EXPECT_TRUE(clip->IsFMODStream());
    // Had the estimate of 8000 bytes set the end, the count would be (8000 - 44) / 2 = 3978
    // samples.
    EXPECT_EQ(clip->GetSampleCount(), 4800u) << "the header's data size, not the estimate, says where the samples end";
    DestroySingleObject(clip);
    download->Release();
}

TEST_F(AudioClipExternalTest, DownloadedOggDataBecomesAStreamFromMemoryNamedAfterTheURL)
{
    const std::vector<uint8_t> ogg = ThemeSound("bell.oga");
    ScriptedDownload* download = ScriptedDownload::Make("http://127.0.0.1/sounds/bell.oga", ogg);
    download->ArriveAll();
    // Works differently from ClipFor: the clip is not bound to the download but takes the bytes,
    // so the reference count needs no check before the release below.
    AudioClip* clip = m_Module.CreateAudioClipOGGFromWWW(*download);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "bell.oga");
    EXPECT_EQ(clip->GetType(), FMOD_SOUND_TYPE_OGGVORBIS);
    EXPECT_FALSE(clip->Is3D());
    EXPECT_TRUE(clip->IsFMODStream());
    EXPECT_EQ(clip->GetAudioDataSize(), ogg.size()) << "the bytes are the clip's own copy";
    EXPECT_EQ(download->GetAudioClip(), nullptr) << "nothing of the download is kept";
    DestroySingleObject(clip);
    download->Release();

    // Data that is no Ogg Vorbis gives no clip.
    const int before = AudioClip::s_AudioClipCount;
    // The refusal here comes from the content, since a hundred letters hold no Ogg page, and again
    // no clip may be left over.
    ScriptedDownload* text = ScriptedDownload::Make("http://127.0.0.1/readme.txt", std::vector<uint8_t>(100, 'x'));
    text->ArriveAll();
    EXPECT_EQ(m_Module.CreateAudioClipOGGFromWWW(*text), nullptr);
    EXPECT_EQ(AudioClip::s_AudioClipCount, before);
    text->Release();
}

TEST_F(AudioClipExternalTest, FileCallbacksReadWhatHasArrived)
{
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(i * 7);
    ScriptedDownload* download = ScriptedDownload::Make("http://127.0.0.1/data.wav", bytes);
    // WWWSeek asks the clip bound to the download whether it streams, so the callbacks need this
    // clip even though they are called directly.
    AudioClip* clip = ClipFor(*download, false);
    ASSERT_NE(clip, nullptr);
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(download));
    unsigned int size = 0;
    void* handle = nullptr;
    void* cursor = nullptr;
    // Nothing has arrived, or nothing tells how much will: not ready, and no cursor is made.
    EXPECT_EQ(AudioClip::WWWOpen(name, 0, &size, &handle, &cursor), FMOD_ERR_NOTREADY);
    // Bytes without progress give no share to divide by, so the open is refused just as it is
    // without bytes.
    download->Arrive(1000, 0.0f);
    EXPECT_EQ(AudioClip::WWWOpen(name, 0, &size, &handle, &cursor), FMOD_ERR_NOTREADY);
    EXPECT_EQ(cursor, nullptr);

    // Arrive sets the total that is there, not an addition. The estimate is 1 / 0.25 * 1000 = 4000
    // bytes.
    download->Arrive(1000, 0.25f);
    ASSERT_EQ(AudioClip::WWWOpen(name, 0, &size, &handle, &cursor), FMOD_OK);
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(handle, static_cast<WWW*>(download));
    // Filled with a marker value, so that a byte written beyond the count reported would show.
    std::vector<uint8_t> buffer(4096, 0xEE);
    unsigned int read = 0;
    // Short of the request while more is coming: the bytes there are, and not the end.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 4096, &read, cursor), FMOD_ERR_NOTREADY);
    EXPECT_EQ(read, 1000u);
    EXPECT_EQ(memcmp(buffer.data(), bytes.data(), 1000), 0);
    EXPECT_EQ(buffer[1000], 0xEE);
    // Position 1500 lies beyond the 1000 bytes that have arrived but within the estimated 4000,
    // and the estimate is what the seek checks. The read that follows gives nothing and leaves the
    // position at 1500.
    ASSERT_EQ(AudioClip::WWWSeek(handle, 1500, cursor), FMOD_OK);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 4096, &read, cursor), FMOD_ERR_NOTREADY);
    EXPECT_EQ(read, 0u);
    // Once the download is done, a short read is the end of the file.
    download->ArriveAll();
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer.data(), 4096, &read, cursor), FMOD_ERR_FILE_EOF);
    // From position 1500 to the end of the 4000 bytes.
    EXPECT_EQ(read, 2500u);
    EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 1500, 2500), 0);
    // Deletes the cursor that WWWOpen made, so the cursor must not be used after this.
    EXPECT_EQ(AudioClip::WWWClose(handle, cursor), FMOD_OK);
    DestroySingleObject(clip);
    download->Release();
}

TEST_F(AudioClipExternalTest, OnlyACompleteDownloadThatDoesNotStreamSeeks)
{
    const std::vector<uint8_t> wave = ToneWav(4800);
    for (bool stream : { true, false })
    {
        ScriptedDownload* download = ScriptedDownload::Make("http://127.0.0.1/tone.wav", wave);
        download->ArriveAll();
        AudioClip* clip = ClipFor(*download, stream);
        ASSERT_NE(clip, nullptr);
        const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(download));
        unsigned int size = 0;
        void* handle = nullptr;
        void* cursor = nullptr;
        ASSERT_EQ(AudioClip::WWWOpen(name, 0, &size, &handle, &cursor), FMOD_OK);
        // With everything arrived the progress is 1, and the estimate is the true size.
        EXPECT_EQ(size, (unsigned int)wave.size());
        // The answer depends on the clip's stream flag, not on the download: all the bytes are
        // there in both rounds.
        EXPECT_EQ(AudioClip::WWWSeek(handle, 10, cursor), stream ? FMOD_ERR_FILE_COULDNOTSEEK : FMOD_OK) << stream;
        EXPECT_EQ(AudioClip::WWWSeek(handle, size + 1, cursor), FMOD_ERR_FILE_COULDNOTSEEK) << "past the end";
        DestroySingleObject(clip);
        // No clip bound any more: nothing says the download may seek.
        EXPECT_EQ(AudioClip::WWWSeek(handle, 10, cursor), FMOD_ERR_FILE_COULDNOTSEEK);
        // The cursor belongs to whoever opened the file, not to the clip, so it still has to be
        // closed after the clip is destroyed.
        AudioClip::WWWClose(handle, cursor);
        download->Release();
    }
}

TEST_F(AudioClipExternalTest, TheMovieQueueTakesWholeChunksBelowItsLimit)
{
    AudioClip* clip = Make<AudioClip>(kAudioClipClassID);
    clip->Reset();
    std::vector<uint8_t> chunk(16384, 1);
    const struct
    {
        uint32_t queued;
        bool accepted;
    } cases[] = { { 49152, false }, { 49151, true }, { 0, true } };
    for (const auto& test : cases)
    {
        clip->ClearQueue();
        std::vector<uint8_t> filler(test.queued, 2);
        // For the case of 0 the vector may hand over a null pointer, which the queue accepts as
        // long as the count is 0 too.
        ASSERT_TRUE(clip->QueueAudioData(filler.data(), test.queued));
        EXPECT_EQ(clip->QueueAudioData(chunk.data(), 16384), test.accepted) << test.queued;
        // A refused chunk is refused whole: nothing of it is queued and what was there stays.
        EXPECT_EQ(clip->GetQueuedAudioSize(), test.queued + (test.accepted ? 16384u : 0u)) << test.queued;
    }

    // The kit's pull through the read callback: exactly the bytes asked for, or none.
    clip->ClearQueue();
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)i;
    ASSERT_TRUE(clip->QueueAudioData(bytes.data(), 4000));
    // This clip only lends a real sound to call the read callback with. The bytes come from the
    // clip under test, because pcmread finds its clip through the sound's user data.
    AudioClip* silence = Make<AudioClip>(kAudioClipClassID);
    silence->Reset();
    const std::vector<uint8_t> wave = ToneWav(100);
    ASSERT_TRUE(silence->SetAudioData(wave.data(), (uint32_t)wave.size(), false, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16));
    FMOD::Sound* sound = silence->GetSound();
    sound->setUserData(clip);
    FMOD_SOUND* handle = reinterpret_cast<FMOD_SOUND*>(sound);
    std::vector<uint8_t> pulled(4096, 0xEE);
    // 4096 bytes are asked for and 4000 are queued, so the pull fails as a whole; the next two
    // checks show that neither the queue nor the buffer was touched.
    EXPECT_EQ(AudioClip::pcmread(handle, pulled.data(), 4096), FMOD_ERR_NOTREADY);
    EXPECT_EQ(clip->GetQueuedAudioSize(), 4000u);
    EXPECT_EQ(pulled[0], 0xEE);
    ASSERT_EQ(AudioClip::pcmread(handle, pulled.data(), 1000), FMOD_OK);
    EXPECT_EQ(memcmp(pulled.data(), bytes.data(), 1000), 0);
    ASSERT_EQ(AudioClip::pcmread(handle, pulled.data(), 3000), FMOD_OK);
    EXPECT_EQ(memcmp(pulled.data(), bytes.data() + 1000, 3000), 0) << "the rest moved to the front";
    EXPECT_EQ(clip->GetQueuedAudioSize(), 0u);
    // Points the sound back at the clip that owns it before the fixture takes the objects down.
    sound->setUserData(silence);
}

namespace
{
class AudioClipDownloadNet : public AudioClipExternalTest
{
protected:
    void SetUp() override
    {
        AudioClipExternalTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(m_Server.Start());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the server stops before the audio fixture beneath it is taken
        // down.
        m_Server.Stop();
        AudioClipExternalTest::TearDown();
    }
    LoopbackHttpServer m_Server;
};
}

TEST_F(AudioClipDownloadNet, AStreamedDownloadPlaysWhileItArrivesAndEndsOnlyWithIt)
{
    const std::vector<uint8_t> ogg = ThemeSound("alarm-clock-elapsed.oga");
    // Makes sure the gate at 12000 bytes falls well inside the body, so that a good part is really
    // held back.
    ASSERT_GT(ogg.size(), 20000u);
    LoopbackHttpServer::Response response;
    response.body.assign(ogg.begin(), ogg.end());
    // The first part, then nothing until the test opens the gate.
    response.bytesBeforeGate = 12000;
    m_Server.Route("/bell.ogg", response);
    WWW* download = WWW::Create(m_Server.Url("/bell.ogg").c_str(), nullptr, -1, WWW::WWWHeaders());
    ASSERT_TRUE(m_Server.WaitForGateReached());
    // The gate tells only that the server has sent its part. The bytes may still be on their way,
    // so the test waits until the download itself counts them, and reads that count under its
    // lock.
    ASSERT_TRUE(WaitUntil([&] {
        download->LockPartialData();
        const size_t arrived = download->GetPartialSize();
        download->UnlockPartialData();
        return arrived >= 12000;
    }));
    // Type 0 leaves the choice to the URL, which is why the route ends in .ogg although the file
    // on disk is an .oga.
    AudioClip* clip = m_Module.CreateAudioClipFromWWW(*download, false, true, 0);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return clip->ReadyToPlay(); }, 10.0));
    EXPECT_TRUE(clip->IsFMODStream());
    AudioSource* source = MakeSource("speaker");
    source->SetAudioClip(clip);
    source->Play();
    // Far longer than the part that arrived: the sound waits for the rest instead of ending.
    for (int block = 0; block < 200; ++block)
        m_Device.Advance(1);
    // WWWRead answers not ready, and not end of file, as long as the download is not done.
    EXPECT_TRUE(source->IsPlaying()) << "the end of what has arrived is not the end of the sound";
    m_Server.OpenGate();
    ASSERT_TRUE(WaitUntil([&] { return download->IsDone(); }));
    // Nothing has been mixed since the gate opened, so this holds only what was played from the
    // first part. A starved source would also count as playing; the loudness shows that there was
    // sound.
    const std::vector<float> mixed = m_Device.Captured();
    float loudest = 0.0f;
    for (float value : mixed)
        loudest = std::max(loudest, std::fabs(value));
    EXPECT_GT(loudest, 0.01f) << "the bell was heard";
    bool ended = false;
    // The bound turns a sound that never ends into a failed test instead of a hang.
    for (int block = 0; block < 400 && !ended; ++block)
    {
        m_Device.Advance(1);
        m_Manager->Update();
        ended = !source->IsPlaying();
    }
    EXPECT_TRUE(ended) << "the whole download played to its end";
    source->Stop(true);
    DestroySingleObject(clip);
    // Destroying the clip gave back the reference it took when it bound the download.
    EXPECT_EQ(download->GetReferenceCount(), 1);
    download->Release();
}
