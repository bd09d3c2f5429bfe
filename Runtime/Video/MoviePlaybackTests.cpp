// Movie playback on movies made by libtheora's and libvorbis's encoders: loading and its faults,
// the duration comments, the movie clock, the end of a movie, and a second picture stream.
#include "Runtime/Video/MoviePlayback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Video/MovieTestSupport.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/TestMovieEncoder.h"

namespace
{
class MoviePlaybackTest : public TextureTest
{
protected:
    // The movie is recorded in m_Movies and destroyed by TearDown, so a test must not destroy it
    // itself.
    MovieTexture* NewMovie(const std::vector<uint8_t>& bytes)
    {
        MovieTexture* movie = static_cast<MovieTexture*>(Object::Produce(kMovieTextureClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        movie->Reset();
        movie->SetMovieData(bytes.data(), bytes.size());
        m_Movies.push_back(movie);
        return movie;
    }

    // Movies go first, while the base fixture they were created under is still up.
    void TearDown() override
    {
        for (MovieTexture* movie : m_Movies)
            DestroySingleObject(movie);
        m_Movies.clear();
        TextureTest::TearDown();
    }

    // Sub-uploads made for the texture so far: one per picture shown.
    int Shown(const MovieTexture& movie) const
    {
        // The device records the uploads of all textures, so they are filtered by ID. The looping
        // test needs this: its first movie still exists while the second one plays.
        int count = 0;
        for (const TextureRecordingDevice::SubUpload& upload : device.subUploads)
            count += upload.texture == movie.GetTextureID() ? 1 : 0;
        return count;
    }

    std::vector<MovieTexture*> m_Movies;
};

// Sets no audio channels, which leaves the movie silent; tests that need sound set them
// afterwards. The defaults make one second of pictures.
TestMovie::Options VideoOnly(int frames = 10, int fps = 10)
{
    TestMovie::Options options;
    options.frames = frames;
    options.fps = fps;
    return options;
}
}

TEST_F(MoviePlaybackTest, FramesShowAtTheirGranuleTimeOnTheRealTimeClockAndAStallAdvancesOneTenth)
{
    MovieTest::TestClock clock;
    const std::vector<uint8_t> bytes = TestMovie::Make(VideoOnly(12, 10));
    // The expected times come from a reference reading of the same bytes, not from the playback
    // under test.
    const std::vector<double> times = MovieTest::ReferenceFrameTimes(bytes);
    ASSERT_EQ(times.size(), 12u);
    MovieTexture* movie = NewMovie(bytes);
    movie->Play();
    ASSERT_TRUE(movie->IsPlaying());
    // Millisecond steps: each picture is shown at the first step at or past its time.
    std::vector<double> shownAt;
    for (int step = 0; step <= 650; ++step)
    {
        clock.Set(step * 0.001);
        const int before = Shown(*movie);
        BaseVideoTexture::UpdateVideoTextures();
        if (Shown(*movie) > before)
            shownAt.push_back(clock.Now());
    }
    ASSERT_GE(shownAt.size(), 6u);
    // Picture k is paired with reference time k, so a dropped or repeated picture would shift the
    // rest and fail. The tolerance is one 1 ms step plus a little for rounding.
    for (size_t k = 0; k < shownAt.size(); ++k)
        EXPECT_NEAR(shownAt[k], times[k], 0.0011) << "picture " << k;

    // Two seconds without an update: the movie goes on 0.1 s later, not 2 s.
    const size_t before = shownAt.size();
    const double movieNow = 0.65;
    for (int step = 0; step <= 300; ++step)
    {
        // The clock leaves 0.65 and resumes at 2.65, a jump of 2 s of which the movie takes only
        // 0.1. From then on a clock of 2.75 means movie time 0.85.
        clock.Set(2.65 + step * 0.001);
        const int shown = Shown(*movie);
        BaseVideoTexture::UpdateVideoTextures();
        if (Shown(*movie) > shown)
            shownAt.push_back(clock.Now());
    }
    // At least two pictures are needed after the stall, because the first is checked less strictly
    // than those that follow it.
    ASSERT_GT(shownAt.size(), before + 1);
    // The first reading after the stall is 0.75 of movie time; from there it follows the clock.
    for (size_t k = before; k < shownAt.size(); ++k)
    {
        // The first picture may have fallen due inside the jump, so it is only checked for not
        // being early: one due at 0.7 shows at 0.75. Later ones must again match to the
        // millisecond.
        const double movieTime = k == before ? movieNow + 0.1 : shownAt[k] - 2.65 + movieNow + 0.1;
        EXPECT_LE(times[k], movieTime + 0.0011) << "picture " << k;
        if (k > before)
        {
            EXPECT_NEAR(shownAt[k] - 2.65 + movieNow + 0.1, times[k], 0.0011) << "picture " << k;
        }
    }
}

TEST_F(MoviePlaybackTest, WithACaptureFramerateTheClockReadsGameTime)
{
    MovieTest::TestClock clock;
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(kTimeManagerClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    time->Reset();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    // At 20 frames per second a game frame lasts 0.05 s, below the 0.1 s limit per reading, so the
    // limit does not hold the movie back.
    time->SetCaptureFramerate(20);
    MoviePlayback playback;
    const std::vector<uint8_t> bytes = TestMovie::Make(VideoOnly());
    ASSERT_TRUE(playback.LoadMovieData(bytes.data(), (int64_t)bytes.size()));
    clock.Set(100.0);
    for (int frame = 0; frame < 5; ++frame)
    {
        time->Update();
        // The real clock stands still far ahead; the movie follows the game's frames.
        EXPECT_NEAR(playback.GetMovieTime(false), time->GetCurTime(), 1e-9) << frame;
    }
    // Without this the comparisons above would also pass if both clocks had stayed at 0.
    EXPECT_GT(time->GetCurTime(), 0.0);
    // The context is cleared before the manager is destroyed, so that it does not keep a dangling
    // pointer.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
}

TEST_F(MoviePlaybackTest, DurationComesFromTheVorbisCommentOverTheTheoraOne)
{
    // Zero audio channels means there is no Vorbis stream at all. In the lower-case row the stream
    // and its comment exist, but the key's case does not match, so the Theora value of 3.0 stands.
    const struct
    {
        const char* name;
        std::vector<std::string> theora;
        std::vector<std::string> vorbis;
        int audioChannels;
        float duration;
    } cases[] = {
        { "Vorbis wins", { "DURATION=3.0" }, { "DURATION=12.5" }, 2, 12.5f },
        { "lower-case Vorbis key is not the key", { "DURATION=3.0" }, { "duration=12.5" }, 2, 3.0f },
        { "Theora alone", { "DURATION=7.25" }, {}, 0, 7.25f },
        { "none", {}, { "TITLE=movie" }, 1, -1.0f },
    };
    for (const auto& test : cases)
    {
        TestMovie::Options options = VideoOnly(3);
        options.theoraComments = test.theora;
        options.vorbisComments = test.vorbis;
        options.audioChannels = test.audioChannels;
        const std::vector<uint8_t> bytes = TestMovie::Make(options);
        // A new playback for each case, so that no duration carries over from the one before.
        MoviePlayback playback;
        EXPECT_FLOAT_EQ(playback.m_Duration, -1.0f) << "before opening: " << test.name;
        ASSERT_TRUE(playback.LoadMovieData(bytes.data(), (int64_t)bytes.size())) << test.name;
        EXPECT_FLOAT_EQ(playback.m_Duration, test.duration) << test.name;
    }
}

TEST_F(MoviePlaybackTest, BrokenMoviesFailWithTheirMessagesAndStayClosed)
{
    // One playback serves all three blocks, so each failed load must also leave it fit for the
    // next attempt.
    MoviePlayback playback;
    {
        TestLogCapture log;
        // The size is plausible on purpose: the null pointer alone has to cause the failure.
        EXPECT_FALSE(playback.LoadMovieData(nullptr, 100));
        EXPECT_TRUE(log.Contains("LoadMoveData got NULL!")) << log.Text();
    }
    {
        TestMovie::Options options = VideoOnly(2);
        options.spoilTheoraComment = true;
        const std::vector<uint8_t> bytes = TestMovie::Make(options);
        TestLogCapture log;
        EXPECT_FALSE(playback.LoadMovieData(bytes.data(), (int64_t)bytes.size()));
        EXPECT_TRUE(log.Contains("Error parsing Theora stream headers; corrupt stream?\n")) << log.Text();
        EXPECT_FALSE(playback.MovieHasVideo());
    }
    {
        // Cut after the picture's headers: the sound's second and third are missing.
        TestMovie::Options options = VideoOnly(2);
        options.audioChannels = 1;
        std::vector<uint8_t> bytes = TestMovie::Make(options);
        // Built from iterators rather than a C string, so the zero bytes inside the movie do not
        // end the text early.
        const std::string text(bytes.begin(), bytes.end());
        // Offset 0 is the first page, as each page begins with "OggS". Three searches, each
        // starting one byte past the last match, arrive at the fourth.
        size_t pageStart = 0;
        // The start of the fourth page: two beginning pages and the picture's other headers.
        for (int page = 1; page < 4; ++page)
            pageStart = text.find("OggS", pageStart + 1);
        ASSERT_NE(pageStart, std::string::npos);
        bytes.resize(pageStart);
        // This message is looked for on stderr, unlike the two above, which are read through the
        // log capture.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(playback.LoadMovieData(bytes.data(), (int64_t)bytes.size()));
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_NE(error.find("End of file while searching for codec headers.\n"), std::string::npos) << error;
        // The picture's headers were complete before the cut, yet nothing of it may remain: a
        // failed open reports no streams and a width of 0.
        EXPECT_FALSE(playback.MovieHasVideo());
        EXPECT_FALSE(playback.MovieHasAudio());
        EXPECT_EQ(playback.GetMovieWidth(), 0);
    }
}

TEST_F(MoviePlaybackTest, ASecondTheoraStreamIsIgnored)
{
    TestMovie::Options options = VideoOnly(4);
    options.secondTheora = true;
    const std::vector<uint8_t> bytes = TestMovie::Make(options);
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(bytes.data(), (int64_t)bytes.size()));
    EXPECT_TRUE(playback.MovieHasVideo());
    EXPECT_FALSE(playback.MovieHasAudio());
    // VideoOnly sets no size, so 64 by 48 is what the encoder options default to.
    EXPECT_EQ(playback.GetMovieWidth(), 64);
    EXPECT_EQ(playback.GetMovieHeight(), 48);
}

TEST_F(MoviePlaybackTest, TheEndStopsAMovieOrStartsItOverWhenItLoops)
{
    MovieTest::TestClock clock;
    const std::vector<uint8_t> bytes = TestMovie::Make(VideoOnly(5, 10));
    for (bool loop : { false, true })
    {
        MovieTexture* movie = NewMovie(bytes);
        movie->GetMoviePlayback().SetLoop(loop);
        movie->Play();
        int shown = 0;
        for (int step = 1; step <= 200; ++step)
        {
            // The looping pass runs 10 s later because both passes share one clock: the first ends
            // at 2.0 and the second begins at 10.01, so time does not run backwards. Steps of 0.01
            // s stay under the limit per reading.
            clock.Set(step * 0.01 + (loop ? 10.0 : 0.0));
            BaseVideoTexture::UpdateVideoTextures();
        }
        shown = Shown(*movie);
        if (!loop)
        {
            EXPECT_FALSE(movie->IsPlaying());
            EXPECT_TRUE(movie->IsVideoPlaying()) << "the texture stays in the update pass";
            EXPECT_EQ(shown, 5);
            // A later play finds the data at its end and stops again at once.
            movie->Play();
            BaseVideoTexture::UpdateVideoTextures();
            EXPECT_FALSE(movie->IsPlaying());
            EXPECT_EQ(Shown(*movie), 5);
        }
        else
        {
            EXPECT_TRUE(movie->IsPlaying());
            // Five pictures last 0.5 s, so two seconds hold about four rounds, or 20 pictures.
            // More than 10 means that at least a third round has begun.
            EXPECT_GT(shown, 10) << "two seconds of a half-second movie that starts over";
        }
    }
}
