// A movie downloaded from a loopback server whose body is held back part way: it opens once
// 16384 bytes have arrived, plays what has arrived without ending, and ends after the rest.
#include "Runtime/Video/MovieTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Video/MovieTestSupport.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/TestMovieEncoder.h"
#include "Tests/Framework/WaitUntil.h"

namespace
{
// Runs one movie through two downloads, held at 10000 and at 20000 bytes, on either side of the
// opening threshold. Each round checks the movie while the server's gate is shut, then opens the
// gate, waits for the download to finish and plays to the end. The test moves the clock by hand,
// and UpdateVideoTextures advances the movie after each move.
class MovieTextureNet : public TextureTest
{
protected:
    // The size is read under the download's lock because the data arrives while the test runs.
    static size_t Arrived(WWW& download)
    {
        download.LockPartialData();
        const size_t size = download.GetPartialSize();
        download.UnlockPartialData();
        return size;
    }
};

void ServeHeldBack(LoopbackHttpServer& server, const std::vector<uint8_t>& movie, size_t before)
{
    LoopbackHttpServer::Response response;
    response.body.assign(movie.begin(), movie.end());
    response.bytesBeforeGate = before;
    server.Route("/film.ogv", response);
}
}

TEST_F(MovieTextureNet, ADownloadOpensAt16384BytesAndEndsOnlyWhenComplete)
{
    MovieTest::TestClock clock;
    TestMovie::Options options;
    options.pattern = true;
    options.frames = 40;
    const std::vector<uint8_t> bytes = TestMovie::Make(options);
    // Keeps both hold points well inside the body, so that data is still outstanding at each.
    ASSERT_GT(bytes.size(), 40000u);
    AudioModule module;
    for (size_t heldAt : { (size_t)10000, (size_t)20000 })
    {
        // A server of its own for each download: its gate opens once.
        LoopbackHttpServer server;
        ASSERT_TRUE(server.Start());
        ServeHeldBack(server, bytes, heldAt);
        WWW* download = WWW::Create(server.Url("/film.ogv").c_str(), nullptr, -1, WWW::WWWHeaders());
        ASSERT_TRUE(server.WaitForGateReached());
        // The server reaching its gate does not mean the client has stored those bytes yet, so the
        // test waits for them too.
        ASSERT_TRUE(WaitUntil([&] { return Arrived(*download) >= heldAt; }));
        MovieTexture* movie = module.CreateMovieTextureFromWWW(*download);
        AudioClip* clip = movie->GetMovieAudioClip();
        if (heldAt < 16384)
        {
            EXPECT_FALSE(movie->ReadyToPlay()) << "10000 bytes";
            movie->Play();
            EXPECT_FALSE(movie->IsPlaying());
        }
        else
        {
            movie->Play();
            ASSERT_TRUE(movie->IsPlaying()) << "20000 bytes open";
            EXPECT_EQ(movie->GetDataWidth(), 64);
            // Far past what has arrived: the movie waits for the rest.
            for (int step = 1; step <= 100; ++step)
            {
                // The clock runs to 5 seconds while the gate stays shut.
                clock.Set(step * 0.05);
                BaseVideoTexture::UpdateVideoTextures();
            }
            EXPECT_TRUE(movie->IsPlaying()) << "the end of what has arrived is not the end of the movie";
        }
        server.OpenGate();
        ASSERT_TRUE(WaitUntil([&] { return download->IsDone(); }));
        EXPECT_TRUE(movie->ReadyToPlay());
        // After the 10000 byte hold this is the call that starts the movie, since the earlier Play
        // found nothing open.
        movie->Play();
        for (int step = 1; step <= 200 && movie->IsPlaying(); ++step)
        {
            // Steps on from the current time, so a movie already playing sees no jump back; 200
            // steps bound the wait at 10 more seconds.
            clock.Set(clock.Now() + 0.05);
            BaseVideoTexture::UpdateVideoTextures();
        }
        EXPECT_FALSE(movie->IsPlaying()) << "the whole movie played to its end";
        DestroySingleObject(movie);
        // The clip outlives its movie and has to be destroyed separately, which is why its pointer
        // was fetched earlier.
        DestroySingleObject(clip);
        // One reference left means the movie gave back its own; the last is the test's, released
        // next.
        EXPECT_EQ(download->GetReferenceCount(), 1);
        download->Release();
        server.Stop();
    }
}
