// A movie texture on the OpenGL device: a frame of a movie of two solid colours is drawn on a
// quad and read back upright, in the colours the movie was made of.
#include "Runtime/Video/MovieTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Video/MovieTestSupport.h"
#include "Tests/Framework/TestMovieEncoder.h"

namespace
{
class MovieTextureGL : public GfxDeviceGLTest
{
};
}

TEST_F(MovieTextureGL, ASolidColouredFrameReadsBackAsItsColoursUpright)
{
    MovieTest::TestClock clock;
    // Video-range BT.601 red over blue.
    TestMovie::Options options;
    options.top = { 81, 90, 240 };
    options.bottom = { 41, 240, 110 };
    options.frames = 5;
    const std::vector<uint8_t> bytes = TestMovie::Make(options);
    {
        MovieTexture movie(kMemBaseObject, kCreateOnMainThread);
        movie.SetMovieData(bytes.data(), bytes.size());
        movie.Play();
        ASSERT_TRUE(movie.IsPlaying());
        for (int step = 0; step <= 10; ++step)
        {
            clock.Set(step * 0.02);
            BaseVideoTexture::UpdateVideoTextures();
        }

        // The texture alone, times a white vertex colour.
        Tintcraft::TextureBinding stage;
        stage.m_CombColor = (1u << 24) | (1u << 16) | (1u << 8) | 3u;
        stage.m_CombAlpha = (1u << 24) | (3u << 16) | (1u << 18) | (1u << 2);
        TextureCombinersHandle combiners = device->CreateTextureCombiners(1, &stage, nullptr, true, false);
        ASSERT_TRUE(combiners.IsValid());
        TexEnvData data;
        memset(&data, 0, sizeof(data));
        data.textureID = movie.GetTextureID();
        data.mipBias = INFINITY;
        data.flags = (uint16_t)((int)kTexDim2D | (int)TexEnvData::kIdentityMatrixBit);
        CopyMatrix(Matrix4x4f::identity.GetPtr(), data.matrix);
        const Vector4f constant(0, 0, 0, 0);
        device->SetTextureCombinersThreadable(combiners, &data, &constant);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        const float white[4] = { 1, 1, 1, 1 };
        DrawQuad(-1.0f, -1.0f, movie.GetUVScaleX() * 2.0f - 1.0f, movie.GetUVScaleY() * 2.0f - 1.0f, 0.0f, white, true);
        // Texture coordinates rise with y: the picture's top is at the top of the screen.
        const std::array<int, 4> top = Pixel(32, 56);
        const std::array<int, 4> bottom = Pixel(32, 8);
        EXPECT_NEAR(top[0], 254, 4);
        EXPECT_NEAR(top[1], 0, 4);
        EXPECT_NEAR(top[2], 0, 4);
        EXPECT_NEAR(bottom[0], 0, 4);
        EXPECT_NEAR(bottom[1], 0, 4);
        EXPECT_NEAR(bottom[2], 255, 4);
        device->DeleteTextureCombiners(combiners);
        device->UnbindObjects();
    }
}
