// Tests of MovieTexture as scripts use it, with movies made by the test's encoder: the duration
// before and after the movie opens, a download too short to open, the loop flag on a playing
// movie's sound channel, the clip of a downloaded and of a stored movie, and a movie that cannot
// be opened. Textures go to a recording device.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/ScriptedDownload.h"
#include "Tests/Framework/TestMovieEncoder.h"

namespace
{
// Adds a graphics device and a list of downloads to the audio fixture, since a movie needs both
// sound and textures. Movies come either from stored bytes or from a download whose arrival the
// test controls.
class MovieTextureBindings : public AudioBindingFixture
{
protected:
    void SetUp() override
    {
        AudioBindingFixture::SetUp();
        SetGfxDevice(&m_Device);
    }

    // The base goes first, so its clean-up runs while the downloads and the graphics device are
    // still there. Only then are the downloads released and the device taken away.
    void TearDown() override
    {
        AudioBindingFixture::TearDown();
        for (WWW* download : m_Downloads)
            download->Release();
        SetGfxDevice(nullptr);
    }

    MovieTexture* StoredMovie(const std::vector<uint8_t>& bytes)
    {
        MovieTexture* movie = MakeAsset<MovieTexture>(kMovieTextureClassID);
        movie->SetMovieData(bytes.data(), bytes.size());
        return movie;
    }

    // A movie texture made for a download, as WWW.movie makes it, and its clip.
    MovieTexture* DownloadedMovie(ScriptedDownload*& download, const std::vector<uint8_t>& bytes)
    {
        download = ScriptedDownload::Make("http://127.0.0.1/film.ogv", bytes);
        m_Downloads.push_back(download);
        AudioModule module;
        MovieTexture* movie = module.CreateMovieTextureFromWWW(*download);
        m_Assets.push_back(movie->GetInstanceID());
        // The clip goes to the front of the list and its movie to the back, so the clip comes
        // before the movie that refers to it. A movie without a clip adds nothing more.
        if (AudioClip* clip = movie->GetMovieAudioClip())
            m_Assets.insert(m_Assets.begin(), clip->GetInstanceID());
        return movie;
    }

    // Zero audio channels make a silent movie. The comments go into the Theora stream, where a
    // text such as "DURATION=12.5" supplies the duration the tests read.
    static std::vector<uint8_t> Movie(int audioChannels, std::vector<std::string> theoraComments = {})
    {
        TestMovie::Options options;
        options.frames = 25;
        options.audioChannels = audioChannels;
        options.audioSeconds = 1.0f;
        options.theoraComments = std::move(theoraComments);
        return TestMovie::Make(options);
    }

    // Hides the Call of the base fixture, which takes a class name and an argument list. Within
    // these tests Call means a MovieCases method with the movie as its one argument.
    static std::string Call(const char* method, MovieTexture* movie) { return CallText("MovieCases", method, { WrapperOf(movie) }); }

    // Hides the audio test device that the base fixture keeps under the same name, so in this
    // class m_Device is the graphics device.
    RecordingGfxDevice m_Device;
    std::vector<WWW*> m_Downloads;
};
}

TEST_F(MovieTextureBindings, TheDurationIsReadOnceTheMovieOpens)
{
    // The duration is known only from the comment, so it reads -1 until the Ready call opens the
    // movie, and 12.5 from then on.
    MovieTexture* movie = StoredMovie(Movie(0, { "DURATION=12.5" }));
    EXPECT_EQ(Call("State", movie), "playing=false;duration=-1;loop=false") << "an unopened movie has read no comments";
    EXPECT_EQ(Call("Ready", movie), "true") << "a stored movie is ready once open";
    EXPECT_EQ(Call("State", movie), "playing=false;duration=12.5;loop=false");
    CallText("MovieCases", "Play", { WrapperOf(movie) });
    EXPECT_EQ(Call("State", movie), "playing=true;duration=12.5;loop=false");
    EXPECT_EQ(Call("StopAndPause", movie), "paused=false;stopped=false");
}

TEST_F(MovieTextureBindings, ADownloadTooShortToOpenIsNotReadyAndTriesAgainOnTheNextCall)
{
    ScriptedDownload* download = nullptr;
    // The movie's pages and then bytes that are none, as far as the decoder's opening needs.
    std::vector<uint8_t> bytes = Movie(0, { "DURATION=12.5" });
    // Zeros fill the movie up to 40000 bytes, so the download can stop partway with data still to
    // come.
    bytes.resize(40000, 0);
    MovieTexture* movie = DownloadedMovie(download, bytes);
    download->Arrive(16383, 0.5f);
    // The estimate leaves no time to wait, so the missing bytes are what keeps the movie from
    // being ready.
    download->SetETA(0.0);
    EXPECT_EQ(Call("Ready", movie), "false");
    EXPECT_FALSE(movie->IsMovieOpen());
    download->ArriveAll();
    EXPECT_EQ(Call("Ready", movie), "true");
    EXPECT_TRUE(movie->IsMovieOpen());
}

TEST_F(MovieTextureBindings, LoopSetWhileTheMoviePlaysMakesItsSoundChannelLoopAtOnce)
{
    MovieTexture* movie = StoredMovie(Movie(2));
    AudioClip* clip = MakeAsset<AudioClip>(kAudioClipClassID);
    movie->SetMovieAudioClipReference(clip);
    // Comes after the clip reference is set, so the movie wakes with its clip already known.
    movie->AwakeFromLoad(kAwakeLoadedFromDisk);
    AudioSource* source = MakeComponent<AudioSource>(kAudioSourceClassID);
    source->SetAudioClip(clip);
    CallText("MovieCases", "Play", { WrapperOf(movie) });
    // The movie has to be playing first; the source then hands its channel over, and without that
    // channel there would be no loop mode to look at.
    source->Play();
    FMOD::Channel* channel = movie->GetMoviePlayback().GetAudioChannel();
    ASSERT_NE(channel, nullptr) << "the source hands its channel to the movie";
    FMOD_MODE mode = 0;
    ASSERT_EQ(channel->getMode(&mode), FMOD_OK);
    // The mode carries other flags too, so the mask keeps just the two loop bits.
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), (FMOD_MODE)FMOD_LOOP_OFF);
    bool loop = true;
    CallText("MovieCases", "SetLoop", { WrapperOf(movie), &loop });
    ASSERT_EQ(channel->getMode(&mode), FMOD_OK);
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), (FMOD_MODE)FMOD_LOOP_NORMAL);
    // The duration stays -1 even though the movie is open and playing, because this one was made
    // without a DURATION comment.
    EXPECT_EQ(Call("State", movie), "playing=true;duration=-1;loop=true");
}

TEST_F(MovieTextureBindings, ADownloadedMoviesClipIsTheOneMadeForItAndAStoredSilentMovieHasNone)
{
    ScriptedDownload* download = nullptr;
    MovieTexture* downloaded = DownloadedMovie(download, Movie(2));
    ASSERT_NE(downloaded->GetMovieAudioClip(), nullptr);
    // Comparing instance IDs proves that the script got the very clip made for the download and
    // not an equal one. The silent movie below answers 0, for no clip.
    EXPECT_EQ(CallInt("MovieCases", "Clip", { WrapperOf(downloaded) }), downloaded->GetMovieAudioClip()->GetInstanceID());
    MovieTexture* stored = StoredMovie(Movie(0));
    EXPECT_EQ(CallInt("MovieCases", "Clip", { WrapperOf(stored) }), 0);
}

TEST_F(MovieTextureBindings, AMovieThatCannotBeOpenedPlaysNothingAndRaisesNothing)
{
    const std::string text = "this is no Ogg movie at all, only text";
    MovieTexture* movie = StoredMovie(std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(Call("PlayAndRead", movie), "raised=none;playing=false;ready=false;duration=-1");
    // Asked of the texture itself as well, so the result does not rest on the script's isPlaying
    // alone.
    EXPECT_FALSE(movie->IsVideoPlaying());
}
