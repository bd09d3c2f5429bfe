// Movie textures on the recording device: sizes and uploads with and without non-power-of-two
// textures, the colour conversion and its orientation, the video-texture list and its passes,
// the stored layout, and whether a downloaded movie is ready to play.
#include "Runtime/Video/MovieTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Tests/Framework/ScriptedDownload.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/TestMovieEncoder.h"

namespace
{
// Fixture for movies on the recording device that TextureTest supplies as device. It owns each
// movie listed in m_Movies: NewMovie lists what it makes, Destroy takes one out early, and
// TearDown destroys the rest, so a test that stops at a failed ASSERT leaves no listed movie
// behind for the next one.
class MovieTextureTest : public TextureTest
{
protected:
    MovieTexture* NewMovie()
    {
        MovieTexture* movie = static_cast<MovieTexture*>(Object::Produce(kMovieTextureClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        movie->Reset();
        m_Movies.push_back(movie);
        return movie;
    }

    void Destroy(MovieTexture* movie)
    {
        // The pointer leaves the list before the movie dies, or TearDown would destroy the same
        // movie a second time. Each movie is listed once, so going on after the erase skips
        // nothing that matters.
        for (size_t i = 0; i < m_Movies.size(); ++i)
            if (m_Movies[i] == movie)
                m_Movies.erase(m_Movies.begin() + i);
        DestroySingleObject(movie);
    }

    void TearDown() override
    {
        // Movies are destroyed while the base fixture is still set up, hence before its own
        // TearDown.
        for (MovieTexture* movie : m_Movies)
            DestroySingleObject(movie);
        m_Movies.clear();
        TextureTest::TearDown();
    }

    // Pixel x of image row y as (alpha, red, green, blue).
    static std::vector<int> Pixel(const BaseVideoTexture& texture, int x, int y)
    {
        // Rows are GetPaddedWidth() pixels apart, not GetTextureWidth(). With a padded width of
        // 321, pixel 0 of row 240 is element 240 * 321 = 77040 of the buffer, and its four bytes
        // are read in memory order.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texture.GetImageBuffer() + (size_t)y * texture.GetPaddedWidth() + x);
        return { bytes[0], bytes[1], bytes[2], bytes[3] };
    }

    std::vector<MovieTexture*> m_Movies;
};

// Planes of a picture whose luma rows are given (one value per row) and whose chroma is flat.
struct Planes
{
    // frame points into these three vectors, so they must live, and keep their storage, as long as
    // the frame is used. A copied Planes would carry a frame that still points at the vectors of
    // the first one. Changing a sample in place, as the size test does, is seen through the frame.
    std::vector<uint8_t> y, u, v;
    YuvFrame frame;

    Planes(int width, const std::vector<uint8_t>& rows, uint8_t cb, uint8_t cr)
    {
        const int height = (int)rows.size();
        for (int row = 0; row < height; ++row)
            y.insert(y.end(), (size_t)width, rows[(size_t)row]);
        // Chroma has half the luma size in both directions, rounded up so that an odd last row or
        // column still has a sample: 3 x 3 luma gives 2 x 2 = 4 chroma samples.
        const size_t chroma = (size_t)((width + 1) / 2) * (size_t)((height + 1) / 2);
        u.assign(chroma, cb);
        v.assign(chroma, cr);
        frame = YuvFrame { y.data(), u.data(), v.data(), width, height, width, (width + 1) / 2, 0, 0, 1 };
    }
};
}

TEST_F(MovieTextureTest, SizesFollowNonPowerOfTwoSupport)
{
    // Without support the 320 x 240 picture goes into the next powers of two, 512 x 256, and the
    // image gets one extra column and row, 321 x 241. The scales are the part of the texture that
    // the picture covers: 320 / 512 = 0.625 and 240 / 256 = 0.9375. With support every size equals
    // the picture's and both scales are 1.
    const struct
    {
        int npot;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    } cases[] = { { 0, 512, 256, 321, 241, 0.625f, 0.9375f }, { 2, 320, 240, 320, 240, 1.0f, 1.0f } };
    for (const auto& test : cases)
    {
        GetGraphicsCaps().npot = test.npot;
        // The recordings carry over from one case to the next, and the checks below expect exactly
        // one entry, at index 0.
        device.uploads.clear();
        device.subUploads.clear();
        MovieTexture* movie = NewMovie();
        movie->InitVideoMemory(320, 240);
        EXPECT_EQ(movie->GetTextureWidth(), test.textureWidth) << test.npot;
        EXPECT_EQ(movie->GetTextureHeight(), test.textureHeight) << test.npot;
        EXPECT_EQ(movie->GetPaddedWidth(), test.paddedWidth) << test.npot;
        EXPECT_EQ(movie->GetPaddedHeight(), test.paddedHeight) << test.npot;
        EXPECT_FLOAT_EQ(movie->GetUVScaleX(), test.uvX) << test.npot;
        EXPECT_FLOAT_EQ(movie->GetUVScaleY(), test.uvY) << test.npot;
        // The whole texture starts opaque black: the bytes 255, 0, 0, 0 in format 5.
        ASSERT_EQ(device.uploads.size(), 1u);
        const TextureRecordingDevice::Upload& whole = device.uploads[0];
        EXPECT_EQ(whole.width, test.textureWidth);
        EXPECT_EQ(whole.height, test.textureHeight);
        EXPECT_EQ(whole.format, 5u);
        ASSERT_EQ(whole.pixels.size(), (size_t)test.textureWidth * test.textureHeight * 4);
        EXPECT_EQ(std::vector<uint8_t>(whole.pixels.begin(), whole.pixels.begin() + 4), (std::vector<uint8_t> { 255, 0, 0, 0 }));

        // A picture's last row and column are repeated into the padding before the upload.
        Planes planes(320, std::vector<uint8_t>(240, 235), 128, 128);
        // One black sample in the top left corner of a white picture. The image is stored bottom
        // row first, so this sample lands in image row 239, right beside the padding row 240, and
        // its copy there shows which row was repeated.
        planes.y[0] = 16;
        movie->YuvToRgb(planes.frame);
        movie->UploadTextureData();
        ASSERT_EQ(device.subUploads.size(), 1u);
        const TextureRecordingDevice::SubUpload& sub = device.subUploads[0];
        // Only the padded area is sent, 321 x 241 in the first case, and not the whole 512 x 256
        // texture.
        EXPECT_EQ(sub.width, test.paddedWidth);
        EXPECT_EQ(sub.height, test.paddedHeight);
        ASSERT_EQ(sub.pixels.size(), (size_t)test.paddedWidth * test.paddedHeight * 4);
        // Only the power-of-two case has padding; in the other one row 240 and column 320 do not
        // exist in the image.
        if (test.paddedWidth > 320)
        {
            EXPECT_EQ(Pixel(*movie, 0, 240), Pixel(*movie, 0, 239)) << "the row past the picture";
            EXPECT_EQ(Pixel(*movie, 0, 240), (std::vector<int> { 255, 0, 0, 0 })) << "the top row's black pixel, repeated";
            EXPECT_EQ(Pixel(*movie, 320, 5), Pixel(*movie, 319, 5)) << "the column past the picture";
        }
        Destroy(movie);
    }
}

TEST_F(MovieTextureTest, ConversionFollowsTheVideoRangeTables)
{
    // Luma 16 is black and 235 gives 254, not 255. The last two cases lie outside the video range:
    // red and blue run into the limits 0 and 255, while green shows that luma is not limited
    // before chroma is applied. For 255, 255, 255 the luma term is about 278 and chroma takes off
    // about 153, which leaves 125; a luma cut to 255 first would leave 102.
    const struct
    {
        int y, cb, cr;
        int red, green, blue;
    } cases[] = {
        { 16, 128, 128, 0, 0, 0 },
        { 235, 128, 128, 254, 254, 254 },
        { 255, 255, 255, 255, 125, 255 },
        { 0, 0, 0, 0, 135, 0 },
    };
    MovieTexture* movie = NewMovie();
    // A 2 x 2 picture has a single chroma sample, which all four pixels share, so each of them
    // must come out in the same colour.
    movie->InitVideoMemory(2, 2);
    for (const auto& test : cases)
    {
        Planes planes(2, { (uint8_t)test.y, (uint8_t)test.y }, (uint8_t)test.cb, (uint8_t)test.cr);
        movie->YuvToRgb(planes.frame);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(Pixel(*movie, x, row), (std::vector<int> { 255, test.red, test.green, test.blue })) << test.y << " " << test.cb << " " << test.cr;
    }
}

TEST_F(MovieTextureTest, PictureTurnsUprightAndOddSizesStayInsideTheImage)
{
    // With full support there is no padding, so image rows are exactly three pixels long and a
    // pixel written past the end of one would land in the next, where the loop below sees it.
    GetGraphicsCaps().npot = 2;
    // 3 x 3: rows of white, grey and black from the top.
    MovieTexture* movie = NewMovie();
    movie->InitVideoMemory(3, 3);
    ASSERT_EQ(movie->GetPaddedWidth(), 3);
    Planes planes(3, { 235, 126, 16 }, 128, 128);
    movie->YuvToRgb(planes.frame);
    // Red values in image order, bottom row first: luma 16 gives 0, 126 gives 128 and 235 gives
    // 254.
    const int expected[3] = { 0, 128, 254 };
    // The image's first row is the bottom one: the picture's top row lands in the last row,
    // and no row spills into the next.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(*movie, x, row)[1], expected[row]) << "image row " << row << " column " << x;

    // A frame larger than the picture the texture was made for is refused.
    TestLogCapture log;
    // This 4 x 4 frame is all black, so if any of it reached the top left pixel, that pixel would
    // no longer be the 254 left by the first picture.
    Planes large(4, { 16, 16, 16, 16 }, 128, 128);
    movie->YuvToRgb(large.frame);
    EXPECT_TRUE(log.Contains("does not fit")) << log.Text();
    EXPECT_EQ(Pixel(*movie, 0, 2)[1], 254);
}

TEST_F(MovieTextureTest, PicturesBeyondTheLimitAndSoundOnlyMoviesGetNoImage)
{
    MovieTexture* movie = NewMovie();
    {
        TestLogCapture log;
        // One pixel past the limit in width alone is enough for the refusal.
        movie->InitVideoMemory(16385, 16);
        EXPECT_TRUE(log.Contains("larger than 16384 pixels a side")) << log.Text();
        EXPECT_FALSE(movie->HasImageBuffer());
    }
    device.uploads.clear();
    movie->InitVideoMemory(0, 0);
    EXPECT_FALSE(movie->HasImageBuffer());
    // A movie without a picture still gets a texture, of 1 x 1, although it has no image buffer.
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 1);
    EXPECT_EQ(device.uploads[0].height, 1);
}

TEST_F(MovieTextureTest, PassesReachEveryTextureAndDestroyingKeepsTheOrder)
{
    MovieTexture* first = NewMovie();
    MovieTexture* second = NewMovie();
    MovieTexture* third = NewMovie();
    // The list is global, so a count of three also requires that no movie from an earlier test is
    // still in it.
    ASSERT_EQ(gVideoList.size(), 3u);
    Destroy(second);
    ASSERT_EQ(gVideoList.size(), 2u);
    EXPECT_EQ(gVideoList[0], first);
    EXPECT_EQ(gVideoList[1], third);

    TestMovie::Options options;
    options.frames = 3;
    const std::vector<uint8_t> bytes = TestMovie::Make(options);
    for (MovieTexture* movie : { first, third })
    {
        movie->SetMovieData(bytes.data(), bytes.size());
        movie->Play();
        ASSERT_TRUE(movie->IsPlaying());
    }
    AudioModule module;
    module.PauseVideoTextures();
    for (MovieTexture* movie : { first, third })
    {
        EXPECT_FALSE(movie->IsPlaying());
        EXPECT_FALSE(movie->IsVideoPlaying());
        // Playing again after the pause gives the stop pass below movies that are running.
        movie->Play();
    }
    // Cleared here so that the counts below cover the stop pass alone: one deletion and one new
    // upload for each of the two movies.
    device.deleted.clear();
    device.uploads.clear();
    module.StopVideoTextures();
    for (MovieTexture* movie : { first, third })
    {
        EXPECT_FALSE(movie->IsPlaying());
        EXPECT_EQ(device.CountUploadsOf(movie->GetTextureID()), 1) << "made again after its deletion";
    }
    EXPECT_EQ(device.deleted.size(), 2u);
}

TEST_F(MovieTextureTest, StoredLayoutIsNameLoopClipDataAndColourSpace)
{
    // Counts are four bytes with the low byte first, and both the bool and the movie data are
    // filled up to a multiple of four. The whole record is 8 + 4 + 8 + 8 + 4 = 32 bytes.
    const uint8_t stored[] = {
        4, 0, 0, 0, 'f', 'i', 'l', 'm', // m_Name
        1, 0, 0, 0, // m_Loop and its alignment
        0, 0, 0, 0, 0, 0, 0, 0, // m_AudioClip: file 0, path 0
        3, 0, 0, 0, 'O', 'g', 'g', 0, // m_MovieData: three bytes and alignment
        1, 0, 0, 0, // m_ColorSpace
    };
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored, stored + sizeof(stored));
    MovieTexture* movie = NewMovie();
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(*movie, bytes));
    EXPECT_STREQ(movie->GetName(), "film");
    EXPECT_TRUE(movie->GetMoviePlayback().GetLoop());
    EXPECT_EQ(std::string(movie->GetMovieData().begin(), movie->GetMovieData().end()), "Ogg");
    EXPECT_EQ(movie->GetStoredColorSpace(), kTexColorSpaceSRGB);
    EXPECT_EQ(movie->GetMovieAudioClip(), nullptr);
    // Counts the three data bytes without the alignment byte after them.
    EXPECT_EQ(movie->GetStorageMemorySize(), 3);
    const dynamic_array<uint8_t> written = SerializeTest::WriteToBytes<false>(*movie);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(stored, stored + sizeof(stored)));
}

TEST_F(MovieTextureTest, DownloadedMovieIsReadyWhenItsRestArrivesWithinItsDuration)
{
    // Pictures only, at a constant 800000 bits per second, without a duration comment; the
    // download holds 4,000,000 bytes in all.
    TestMovie::Options options;
    options.frames = 4;
    options.targetBitrate = 800000;
    std::vector<uint8_t> bytes = TestMovie::Make(options);
    // The real movie must lie wholly within the first 1,000,000 bytes, the amount that has arrived
    // when its bitrate is read; the rest of the download is zeros.
    ASSERT_LT(bytes.size(), 1000000u);
    bytes.resize(4000000, 0);
    ScriptedDownload* download = ScriptedDownload::Make("http://127.0.0.1/film.ogv", bytes);
    AudioModule module;
    MovieTexture* movie = module.CreateMovieTextureFromWWW(*download);
    // The module made this movie, not NewMovie, so it is listed by hand for TearDown. Its clip is
    // in no list and is destroyed at the end of the test.
    m_Movies.push_back(movie);
    AudioClip* clip = movie->GetMovieAudioClip();
    ASSERT_NE(clip, nullptr) << "a downloaded movie gets a clip for its sound";

    download->Arrive(10000, 0.0025f);
    EXPECT_FALSE(movie->ReadyToPlay()) << "10000 bytes do not open";
    EXPECT_FALSE(movie->IsMovieOpen());
    download->Arrive(16383, 0.004f);
    movie->Play();
    EXPECT_FALSE(movie->IsMovieOpen()) << "one byte short of 16384";
    download->Arrive(16384, 0.004f);
    movie->Play();
    EXPECT_TRUE(movie->IsMovieOpen()) << "16384 bytes open";
    movie->Stop();
    // The total size is estimated as arrived bytes divided by progress, so a progress of 0 gives
    // none and the movie is not ready, however short the remaining time.
    download->Arrive(1000000, 0.0f);
    download->SetETA(1.0);
    EXPECT_FALSE(movie->ReadyToPlay()) << "no progress, no estimate";
    ASSERT_TRUE(movie->IsMovieOpen());
    EXPECT_EQ(movie->GetMoviePlayback().GetMovieBitrate(), 800000);
    // No duration is known, so the length has to come from the estimated size and the bitrate.
    EXPECT_FLOAT_EQ(movie->GetMoviePlayback().m_Duration, -1.0f);
    // 1,000,000 bytes at a quarter: 4,000,000 bytes, 40 s at 100,000 bytes a second.
    download->Arrive(1000000, 0.25f);
    // The limit lies between 43.9 and 44.1 seconds, about a tenth above the 40 seconds that the
    // movie lasts.
    download->SetETA(43.9);
    EXPECT_TRUE(movie->ReadyToPlay());
    download->SetETA(44.1);
    EXPECT_FALSE(movie->ReadyToPlay());
    Destroy(movie);
    DestroySingleObject(clip);
    download->Release();
}
