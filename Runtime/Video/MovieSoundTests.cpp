// A movie's sound: the chunks the decoder queues for its clip against libvorbisfile, the clock
// that follows the sound once an audio source plays the clip, the end of a movie with sound,
// and the loop mode of the movie's channel. The audio manager mixes into the test device.
#include "Runtime/Video/MoviePlayback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioTestSupport.h"
#include "Runtime/Video/MovieTestSupport.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tests/Framework/TestMovieEncoder.h"

namespace
{
class MovieSoundTest : public AudioKitFixture
{
protected:
    MovieTexture* NewMovie(const std::vector<uint8_t>& bytes)
    {
        MovieTexture* movie = Make<MovieTexture>(kMovieTextureClassID);
        movie->Reset();
        movie->SetMovieData(bytes.data(), bytes.size());
        return movie;
    }

    AudioClip* NewClip()
    {
        AudioClip* clip = Make<AudioClip>(kAudioClipClassID);
        clip->Reset();
        return clip;
    }

    // A channel that plays a second of silence and is never mixed: it plays without taking
    // anything from the movie's queue.
    FMOD::Channel* PlayingChannel()
    {
        AudioClip* silence = NewClip();
        const std::vector<uint8_t> wave = MakeWav16(std::vector<int16_t>(48000, 0), 1, 48000);
        EXPECT_TRUE(silence->SetAudioData(wave.data(), (uint32_t)wave.size(), false, false, AudioClip::kDecompressOnLoad, false, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16));
        return m_Manager->GetFreeFMODChannel(silence->GetSound(), false);
    }

    // A movie whose clip is known to the decoder and whose sound "plays" on a channel of its
    // own, so that the test alone takes the queued chunks.
    MovieTexture* MovieWithQueue(const std::vector<uint8_t>& bytes, AudioClip*& clip)
    {
        MovieTexture* movie = NewMovie(bytes);
        clip = NewClip();
        MoviePlayback& playback = movie->GetMoviePlayback();
        playback.SetMovieAudioClip(clip);
        playback.SetAudioChannel(PlayingChannel());
        movie->TryLoadMovie();
        clip->SetMoviePlayback(&playback);
        return movie;
    }

    static std::vector<uint8_t> SoundMovie(int channels, bool video, float seconds = 1.0f)
    {
        TestMovie::Options options;
        options.video = video;
        options.frames = (int)(seconds * 25.0f);
        options.audioChannels = channels;
        options.audioRate = 22050;
        options.audioSeconds = seconds;
        return TestMovie::Make(options);
    }

    MovieTest::TestClock m_Clock;
};
}

TEST_F(MovieSoundTest, QueuedChunksHoldTheSoundAsLibvorbisfileDecodesIt)
{
    const struct
    {
        int channels;
        uint32_t chunkBytes;
    } cases[] = {
        // 4096 stereo frames fill a chunk, 8192 mono ones; three channels fill it up to the
        // last whole frame, 2730 frames.
        { 2, 16384 },
        { 1, 16384 },
        { 3, 16380 },
    };
    for (const auto& test : cases)
    {
        const std::vector<uint8_t> bytes = SoundMovie(test.channels, false, 2.0f);
        const MovieTest::VorbisReference reference = MovieTest::DecodeVorbis(bytes);
        ASSERT_EQ(reference.channels, test.channels);
        AudioClip* clip = nullptr;
        MovieTexture* movie = MovieWithQueue(bytes, clip);
        ASSERT_TRUE(movie->GetMoviePlayback().MovieHasAudio());
        EXPECT_EQ(clip->GetChannelCount(), test.channels);
        EXPECT_EQ(clip->GetFrequency(), 22050);
        movie->Play();
        std::vector<int16_t> queued;
        for (int frame = 0; frame < 100 && movie->IsPlaying(); ++frame)
        {
            movie->Update();
            const uint32_t size = clip->GetQueuedAudioSize();
            ASSERT_EQ(size % test.chunkBytes, 0u) << test.channels << " channels: whole chunks only";
            std::vector<int16_t> taken(size / 2);
            ASSERT_TRUE(clip->GetQueuedAudioData(taken.data(), size));
            queued.insert(queued.end(), taken.begin(), taken.end());
        }
        ASSERT_GE(queued.size() * 2, (size_t)test.chunkBytes * 3) << test.channels;
        ASSERT_LE(queued.size(), reference.converted.size()) << test.channels;
        const size_t mismatch = (size_t)(std::mismatch(queued.begin(), queued.end(), reference.converted.begin()).first - queued.begin());
        EXPECT_EQ(mismatch, queued.size()) << test.channels << " channels: libvorbisfile's floats, in order; " << queued.size() << " samples";
        int largest = 0;
        for (size_t i = 0; i < queued.size(); ++i)
            largest = std::max(largest, std::abs(queued[i] - reference.sixteenBit[i]));
        EXPECT_LE(largest, 1) << test.channels << " channels: libvorbisfile's own 16-bit samples";
    }
}

TEST_F(MovieSoundTest, AFullQueueEndsTheDecodingStepWithoutTakingAnything)
{
    const std::vector<uint8_t> bytes = SoundMovie(2, true, 2.0f);
    AudioClip* clip = nullptr;
    MovieTexture* movie = MovieWithQueue(bytes, clip);
    movie->Play();
    // Nothing takes the chunks: three fit, a fourth would reach 65536 bytes.
    for (int frame = 0; frame < 200; ++frame)
    {
        m_Clock.Set(frame * 0.02);
        movie->Update();
    }
    EXPECT_EQ(clip->GetQueuedAudioSize(), 3u * 16384u);
    EXPECT_TRUE(movie->IsPlaying()) << "the sound is not at its end";
}

TEST_F(MovieSoundTest, TheClockFollowsTheSoundOnceASourcePlaysTheClip)
{
    const std::vector<uint8_t> bytes = SoundMovie(2, true, 2.0f);
    MovieTexture* movie = NewMovie(bytes);
    AudioClip* clip = NewClip();
    movie->SetMovieAudioClipReference(clip);
    movie->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    MoviePlayback& playback = movie->GetMoviePlayback();
    ASSERT_TRUE(playback.MovieHasAudio());
    ASSERT_NE(clip->GetSound(), nullptr) << "the clip's stream over the queue";
    movie->Play();
    // No source plays the clip: no sound is decoded and the clock is the real one.
    m_Clock.Set(0.05);
    movie->Update();
    EXPECT_EQ(playback.GetAudioGranulePos(), -1);
    EXPECT_EQ(clip->GetQueuedAudioSize(), 0u);

    AudioSource* source = MakeSource("speaker");
    source->SetAudioClip(clip);
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    ASSERT_NE(playback.GetAudioChannel(), nullptr) << "the source hands its channel to the movie";
    FMOD_MODE mode = 0;
    playback.GetAudioChannel()->getMode(&mode);
    EXPECT_EQ(mode & (FMOD_2D | FMOD_3D), (FMOD_MODE)FMOD_2D) << "movie sound plays without 3D positioning";
    for (int frame = 0; frame < 10; ++frame)
    {
        m_Device.Advance(1);
        movie->Update();
    }
    ASSERT_GT(playback.GetAudioGranulePos(), 0);
    // With the real clock standing still since the last decoding, the movie time is the
    // decoded sound's, less the 65536 bytes that may wait on their way to the kit.
    const double expected = (double)playback.GetAudioGranulePos() / 22050.0 - 65536.0 / (2.0 * 22050.0 * 2.0);
    EXPECT_NEAR(playback.GetMovieTime(true), expected, 1e-9);
    EXPECT_NE(playback.GetMovieTime(true), playback.GetMovieTime(false));
}

TEST_F(MovieSoundTest, TheEndPausesTheSourceAndEmptiesTheQueueUnlessTheMovieLoops)
{
    const std::vector<uint8_t> bytes = SoundMovie(1, true, 0.5f);
    for (bool loop : { false, true })
    {
        MovieTexture* movie = NewMovie(bytes);
        AudioClip* clip = NewClip();
        movie->SetMovieAudioClipReference(clip);
        movie->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        movie->GetMoviePlayback().SetLoop(loop);
        AudioSource* source = MakeSource(loop ? "looping" : "once");
        source->SetAudioClip(clip);
        source->Play();
        movie->Play();
        bool ended = false;
        for (int frame = 0; frame < 400 && !ended; ++frame)
        {
            m_Clock.Set(frame * 0.01);
            m_Device.Advance(1);
            movie->Update();
            ended = movie->GetMoviePlayback().IsEndOfData() || !movie->IsPlaying();
        }
        if (!loop)
        {
            EXPECT_TRUE(ended);
            EXPECT_FALSE(movie->IsPlaying());
            EXPECT_TRUE(source->IsPaused()) << "the source that plays the sound is paused";
            EXPECT_EQ(clip->GetQueuedAudioSize(), 0u);
        }
        else
        {
            EXPECT_TRUE(movie->IsPlaying()) << "a looping movie starts over and keeps playing";
            EXPECT_FALSE(source->IsPaused());
        }
        source->Stop(true);
    }
}

TEST_F(MovieSoundTest, SetLoopSwitchesThePlayingChannelAtOnce)
{
    const std::vector<uint8_t> bytes = SoundMovie(2, true, 1.0f);
    AudioClip* clip = nullptr;
    MovieTexture* movie = MovieWithQueue(bytes, clip);
    movie->Play();
    FMOD::Channel* channel = movie->GetMoviePlayback().GetAudioChannel();
    FMOD_MODE mode = 0;
    ASSERT_EQ(channel->getMode(&mode), FMOD_OK);
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), (FMOD_MODE)FMOD_LOOP_OFF);
    movie->GetMoviePlayback().SetLoop(true);
    channel->getMode(&mode);
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), (FMOD_MODE)FMOD_LOOP_NORMAL);
    movie->GetMoviePlayback().SetLoop(false);
    channel->getMode(&mode);
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), (FMOD_MODE)FMOD_LOOP_OFF);
}
