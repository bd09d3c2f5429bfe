// Clips of downloads taken as a script takes them: a loopback server serves WAV files that sox
// wrote (PCM, float, IMA ADPCM, A-law, µ-law, and encodings the kit does not decode), files of
// every A-law and µ-law code, and the sound theme's Ogg Vorbis; a script downloads one, asks for
// its clip to play while it downloads or once done, and reads what the clip reports and its
// samples. sox's own decode is the reference of the samples.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Export/WWW.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/RunTool.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/WaitUntil.h"

namespace
{
const char kSoundTheme[] = "/usr/share/sounds/freedesktop/stereo/";

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void PutLE(std::string& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes += (char)(value >> (8 * i));
}

// A mono 8000 Hz G.711 WAV of the codes 0 to 255, in the layout sox writes (an 18-byte format).
std::string EveryCodeWave(int tag)
{
    std::string format;
    PutLE(format, (uint32_t)tag, 2);
    PutLE(format, 1, 2);
    PutLE(format, 8000, 4);
    PutLE(format, 8000, 4);
    PutLE(format, 1, 2);
    PutLE(format, 8, 2);
    PutLE(format, 0, 2);
    std::string body = "WAVEfmt ";
    PutLE(body, (uint32_t)format.size(), 4);
    body += format + "data";
    PutLE(body, 256, 4);
    for (int code = 0; code < 256; ++code)
        body += (char)code;
    std::string wave = "RIFF";
    PutLE(wave, (uint32_t)body.size(), 4);
    return wave + body;
}

class AudioClipDownloads : public AudioBindingFixture
{
protected:
    // The files are made once for all the tests, by sox.
    static void SetUpTestSuite()
    {
        char folder[] = "/tmp/korva-clip-downloads-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        s_Folder = folder;
        const std::vector<std::vector<std::string>> commands = {
            { "sox", "-n", "-r", "48000", "-c", "1", "-b", "16", Path("tone.wav"), "synth", "0.5", "sine", "440", "vol", "0.5" },
            { "sox", "-n", "-r", "22050", "-c", "2", "-b", "16", Path("stereo.wav"), "synth", "0.3", "sine", "440", "sine", "660", "vol", "0.7" },
            { "sox", "-n", "-r", "22050", "-c", "2", "-b", "8", Path("stereo8.wav"), "synth", "0.3", "sine", "440", "sine", "660" },
            { "sox", "-n", "-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32", Path("float.wav"), "synth", "0.25", "sine", "300" },
            { "sox", "-n", "-r", "96000", "-c", "2", "-b", "24", Path("deep.wav"), "synth", "0.1", "sine", "440" },
            { "sox", Path("tone.wav"), "-e", "ima-adpcm", Path("ima.wav") },
            { "sox", Path("stereo.wav"), "-e", "ima-adpcm", Path("ima-stereo.wav") },
            { "sox", Path("tone.wav"), "-e", "a-law", Path("alaw.wav") },
            { "sox", Path("stereo.wav"), "-e", "u-law", Path("ulaw.wav") },
            { "sox", Path("tone.wav"), "-e", "ms-adpcm", Path("ms-adpcm.wav") },
            { "sox", Path("tone.wav"), "-e", "gsm-full-rate", Path("gsm.wav") },
        };
        for (const std::vector<std::string>& command : commands)
            if (RunTool(command) != 0)
                return;
        std::ofstream(Path("alaw-codes.wav"), std::ios::binary) << EveryCodeWave(6);
        std::ofstream(Path("ulaw-codes.wav"), std::ios::binary) << EveryCodeWave(7);
        for (const char* name : { "ima.wav", "ima-stereo.wav", "alaw.wav", "ulaw.wav", "alaw-codes.wav", "ulaw-codes.wav" })
            if (RunTool({ "sox", Path(name), "-t", "raw", "-e", "signed-integer", "-b", "16", Path(std::string(name) + ".raw") }) != 0)
                return;
        s_Made = true;
    }

    static void TearDownTestSuite()
    {
        if (!s_Folder.empty())
            RunTool({ "rm", "-rf", s_Folder });
    }

    static std::string Path(const std::string& name) { return s_Folder + "/" + name; }

    void SetUp() override
    {
        AudioBindingFixture::SetUp();
        ASSERT_TRUE(s_Made) << "sox made the test files in " << s_Folder;
        ASSERT_TRUE(m_Server.Start());
    }

    void TearDown() override
    {
        // The clips go before the downloads they hold.
        AudioBindingFixture::TearDown();
        for (uint32_t handle : m_Downloads)
        {
            Call("DownloadCases", "Dispose", { mono_gchandle_get_target(handle) });
            mono_gchandle_free(handle);
        }
        m_Server.Stop();
    }

    // The file at /name, whole or held back after the given bytes until the gate opens.
    std::string Serve(const std::string& name, const std::string& body, size_t bytesBeforeGate = std::string::npos)
    {
        LoopbackHttpServer::Response response;
        response.body = body;
        response.bytesBeforeGate = bytesBeforeGate;
        m_Server.Route("/" + name, response);
        return m_Server.Url("/" + name);
    }

    // A script's download of the URL, kept until the test ends.
    MonoObject* Download(const std::string& url)
    {
        MonoObject* download = Call("DownloadCases", "Start", { MonoStringNew(url) });
        m_Downloads.push_back(mono_gchandle_new(download, false));
        return download;
    }

    static WWW* NativeOf(MonoObject* download) { return ScriptingObjectWithIntPtrField<WWW>(download).GetPtr(); }

    static size_t Arrived(WWW* download)
    {
        WWWPartialDataLock lock(download);
        return download->GetPartialSize();
    }

    // The clip the script takes of the download; destroyed after the test.
    AudioClip* ClipOf(MonoObject* download, bool stream)
    {
        MonoObject* wrapper = Call("DownloadCases", "Clip", { download, &stream });
        AudioClip* clip = ReadOnlyScriptingObjectOfType<AudioClip>(wrapper).GetPtr();
        if (clip != nullptr)
            m_Assets.push_back(clip->GetInstanceID());
        return clip;
    }

    // The clip of a download that finished before the script asked for it.
    AudioClip* FinishedClip(const std::string& url, bool stream)
    {
        MonoObject* download = Download(url);
        WWW* native = NativeOf(download);
        EXPECT_TRUE(native != nullptr && WaitUntil([native] { return native->IsDone(); })) << url;
        return ClipOf(download, stream);
    }

    static bool Ready(AudioClip* clip)
    {
        MonoObject* ready = Call("DownloadCases", "Ready", { WrapperOf(clip) });
        return ready != nullptr && *static_cast<bool*>(mono_object_unbox(ready));
    }

    static std::string Report(AudioClip* clip) { return CallText("DownloadCases", "Report", { WrapperOf(clip) }); }

    static std::vector<float> Samples(AudioClip* clip)
    {
        MonoArray* values = reinterpret_cast<MonoArray*>(Call("DownloadCases", "Samples", { WrapperOf(clip) }));
        if (values == nullptr)
            return {};
        const float* first = reinterpret_cast<const float*>(mono_array_addr_with_size(values, sizeof(float), 0));
        return std::vector<float>(first, first + mono_array_length(values));
    }

    static std::vector<int16_t> SoxDecode(const std::string& name)
    {
        const std::string bytes = FileText(Path(name + ".raw"));
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (int16_t)((uint8_t)bytes[2 * i] | ((uint8_t)bytes[2 * i + 1] << 8));
        return samples;
    }

    LoopbackHttpServer m_Server;
    std::vector<uint32_t> m_Downloads;

    static inline std::string s_Folder;
    static inline bool s_Made = false;
};
}

TEST_F(AudioClipDownloads, AWavPlayedWhileItDownloadsIsReadyWithItsSamplesChannelsAndRate)
{
    const struct
    {
        const char* name;
        const char* report;
    } cases[] = {
        { "tone.wav", "ready=true;samples=24000;channels=1;frequency=48000;length=0.5" },
        { "stereo8.wav", "ready=true;samples=6615;channels=2;frequency=22050;length=0.3" },
        { "float.wav", "ready=true;samples=11025;channels=1;frequency=44100;length=0.25" },
        { "deep.wav", "ready=true;samples=9600;channels=2;frequency=96000;length=0.1" },
    };
    for (const auto& test : cases)
    {
        AudioClip* clip = FinishedClip(Serve(test.name, FileText(Path(test.name))), true);
        ASSERT_NE(clip, nullptr) << test.name;
        EXPECT_TRUE(WaitUntil([clip] { return Ready(clip); }, 10.0)) << test.name;
        EXPECT_EQ(Report(clip), test.report) << test.name;
        EXPECT_TRUE(clip->IsFMODStream()) << test.name;
    }

    // Only the start has arrived: the header is enough to play, and tells the length.
    MonoObject* download = Download(Serve("arriving.wav", FileText(Path("tone.wav")), 4096));
    WWW* native = NativeOf(download);
    ASSERT_TRUE(m_Server.WaitForGateReached());
    ASSERT_TRUE(WaitUntil([native] { return Arrived(native) >= 4096; }));
    AudioClip* clip = ClipOf(download, true);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(WaitUntil([clip] { return Ready(clip); }, 10.0));
    EXPECT_FALSE(native->IsDone());
    EXPECT_EQ(Report(clip), "ready=true;samples=24000;channels=1;frequency=48000;length=0.5");
    m_Server.OpenGate();
}

TEST_F(AudioClipDownloads, ImaAdpcmALawAndMuLawDecodeAsSoxDecodesThem)
{
    const struct
    {
        const char* name;
        const char* report;
        // The frames of sox's decode, which plays the padding of the last IMA block too; the
        // clip ends where the fact chunk says the sound does.
        size_t soxFrames;
    } cases[] = {
        { "ima.wav", "ready=true;samples=24000;channels=1;frequency=48000;length=0.5", 24240 },
        { "ima-stereo.wav", "ready=true;samples=6615;channels=2;frequency=22050;length=0.3", 7070 },
        { "alaw.wav", "ready=true;samples=24000;channels=1;frequency=48000;length=0.5", 24000 },
        { "ulaw.wav", "ready=true;samples=6615;channels=2;frequency=22050;length=0.3", 6615 },
        { "alaw-codes.wav", "ready=true;samples=256;channels=1;frequency=8000;length=0.032", 256 },
        { "ulaw-codes.wav", "ready=true;samples=256;channels=1;frequency=8000;length=0.032", 256 },
    };
    for (const auto& test : cases)
    {
        const std::string url = Serve(test.name, FileText(Path(test.name)));
        const std::vector<int16_t> reference = SoxDecode(test.name);
        AudioClip* sample = FinishedClip(url, false);
        ASSERT_NE(sample, nullptr) << test.name;
        ASSERT_TRUE(WaitUntil([sample] { return Ready(sample); }, 10.0)) << test.name;
        EXPECT_EQ(Report(sample), test.report) << test.name;
        const std::vector<float> values = Samples(sample);
        ASSERT_EQ(reference.size(), test.soxFrames * (size_t)sample->GetChannelCount()) << test.name;
        ASSERT_LE(values.size(), reference.size()) << test.name;
        size_t beyondOneStep = 0;
        for (size_t i = 0; i < values.size(); ++i)
            beyondOneStep += std::fabs(values[i] * 32768.0f - (float)reference[i]) > 1.0f ? 1 : 0;
        EXPECT_EQ(beyondOneStep, 0u) << test.name << " of " << values.size();

        // Played while it downloads, the same sound.
        AudioClip* stream = FinishedClip(url, true);
        ASSERT_NE(stream, nullptr) << test.name;
        EXPECT_TRUE(WaitUntil([stream] { return Ready(stream); }, 10.0)) << test.name;
        EXPECT_EQ(Report(stream), test.report) << test.name;
    }
}

TEST_F(AudioClipDownloads, AWavTheKitCannotDecodeSaysWhyOnce)
{
    for (const char* name : { "ms-adpcm.wav", "gsm.wav" })
    {
        const std::string url = Serve(name, FileText(Path(name)));
        for (bool stream : { true, false })
        {
            TestLogCapture log;
            AudioClip* clip = FinishedClip(url, stream);
            ASSERT_NE(clip, nullptr) << name;
            for (int poll = 0; poll < 5; ++poll)
                EXPECT_FALSE(Ready(clip)) << name;
            EXPECT_EQ(log.Count("The sound of " + url + " cannot be played: Unsupported or damaged sound data."), 1) << name << stream << ": " << log.Text();
            // No other line about this download (the script runtime may log its own first).
            EXPECT_EQ(log.Count(url), 1) << name << stream << ": " << log.Text();
            EXPECT_EQ(Report(clip), "ready=false;samples=0;channels=0;frequency=0;length=0") << name << stream;
        }
    }
    // A download that failed names its error.
    TestLogCapture log;
    const std::string missing = m_Server.Url("/missing.wav");
    AudioClip* clip = FinishedClip(missing, false);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(Ready(clip));
    EXPECT_EQ(log.Count("The sound of " + missing + " cannot be played: 404 Not Found"), 1) << log.Text();
}

TEST_F(AudioClipDownloads, AnOggPlayedWhileItDownloadsReportsItsRealLength)
{
    // 68545 frames at 48000 Hz.
    const std::string ogg = FileText(std::string(kSoundTheme) + "audio-channel-front-center.oga");
    ASSERT_GT(ogg.size(), 12000u);
    const char* const whole = "ready=true;samples=68545;channels=1;frequency=48000;length=1.428";
    AudioClip* finished = FinishedClip(Serve("center.ogg", ogg), true);
    ASSERT_NE(finished, nullptr);
    ASSERT_TRUE(WaitUntil([finished] { return Ready(finished); }, 10.0));
    EXPECT_EQ(Report(finished), whole);

    // While the end has not arrived the length is not known, and reads 0; then it is the real one.
    MonoObject* download = Download(Serve("arriving.ogg", ogg, 8000));
    WWW* native = NativeOf(download);
    ASSERT_TRUE(m_Server.WaitForGateReached());
    ASSERT_TRUE(WaitUntil([native] { return Arrived(native) >= 8000; }));
    AudioClip* clip = ClipOf(download, true);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(WaitUntil([clip] { return Ready(clip); }, 10.0));
    EXPECT_EQ(Report(clip), "ready=true;samples=0;channels=1;frequency=48000;length=0");
    m_Server.OpenGate();
    ASSERT_TRUE(WaitUntil([native] { return native->IsDone(); }));
    EXPECT_TRUE(WaitUntil([clip] { return clip->GetSampleCount() == 68545u; }, 10.0)) << Report(clip);
    EXPECT_EQ(Report(clip), whole);
}
