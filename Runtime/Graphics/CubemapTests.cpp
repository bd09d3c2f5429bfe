// Cube maps: face set-up checks, the cube upload forcing clamp, and the seam fix-up.
#include "Runtime/Graphics/TextureTestFixture.h"

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapEdgeFixup.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
// Checks cube maps at two levels: the Cubemap class on the test device, and FixupCubeEdges alone
// on plain float faces. The fixture creates cubes through NewCubemap and destroys them in
// TearDown, before the base fixture goes. The tests of refusals capture the log around the call
// and look for the message. The fix-up tests fill each face with its own index, so that expected
// blends can be worked out by hand.
class CubemapTest : public TextureTest
{
protected:
    Cubemap* NewCubemap()
    {
        Cubemap* cube = static_cast<Cubemap*>(Object::Produce(kCubemapClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        cube->Reset();
        // The fixture keeps the pointer and destroys the cube in TearDown, so tests must not
        // destroy it themselves.
        m_Cubes.push_back(cube);
        return cube;
    }
    void TearDown() override
    {
        for (Cubemap* cube : m_Cubes)
            DestroySingleObject(cube);
        TextureTest::TearDown();
    }
    std::vector<Cubemap*> m_Cubes;
};

// Owns the pixels of six faces, with surfaces pointing into data. Do not copy it or resize the
// vectors: the pointers of a copy would still refer to the original's pixels.
struct Faces
{
    explicit Faces(int size, int channels = 1) : data(6, std::vector<float>((size_t)size * size * channels))
    {
        for (int f = 0; f < 6; ++f)
            surfaces[f] = CImageSurface{ size, size, channels, data[f].data() };
    }
    // The index leaves out the channel count, so it fits single-channel faces only.
    float& At(int face, int x, int y) { return data[face][(size_t)y * surfaces[face].width + x]; }
    std::vector<std::vector<float>> data;
    CImageSurface surfaces[6];
};
}

TEST_F(CubemapTest, InitTextureRefusesNonSquareAndNonPowerOfTwoFaces)
{
    const struct
    {
        int width, height;
        const char* message;
    } cases[] = {
        { 64, 32, "Cubemap faces must be square" },
        { 48, 48, "Texture has non-power of two size" },
        { 32, 32, nullptr },
    };
    for (const auto& row : cases)
    {
        Cubemap* cube = NewCubemap();
        LogCapture log;
        // An image count of 1 is passed on purpose; the accepted case below must still report six
        // images.
        const bool ok = cube->InitTexture(row.width, row.height, kTexFormatRGBA32, 0, 1);
        const std::string text = log.Stop();
        EXPECT_EQ(ok, row.message == nullptr) << row.width;
        if (row.message != nullptr)
            EXPECT_NE(text.find(row.message), std::string::npos) << text;
        else
            EXPECT_EQ(cube->GetImageCount(), 6);
    }
}

TEST_F(CubemapTest, UploadForcesClampAndSourceFacesAreChecked)
{
    Cubemap* cube = NewCubemap();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, 0));
    // Starts from a wrap mode other than 1, so that the value checked below can only come from the
    // upload.
    cube->SetWrapMode(0);
    cube->UploadTexture(false);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    EXPECT_TRUE(cube->IsUploaded());

    LogCapture log;
    cube->SetSourceTexture(6, PPtr<Texture2D>());
    cube->SetSourceTexture(-1, PPtr<Texture2D>());
    const std::string text = log.Stop();
    EXPECT_NE(text.find("Cubemap face 6 is out of range"), std::string::npos) << text;
    EXPECT_NE(text.find("Cubemap face -1 is out of range"), std::string::npos) << text;
    EXPECT_EQ(cube->GetSourceTexture(7).GetInstanceID(), 0);
}

TEST_F(CubemapTest, FixupEdgesOfCompressedFacesIsRefused)
{
    Cubemap* cube = NewCubemap();
    // The mipmap flag is needed: without mipmaps FixupEdges returns early and never reaches the
    // refusal.
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask));
    LogCapture log;
    cube->FixupEdges(1);
    EXPECT_NE(log.Stop().find("Can't draw into cubemap"), std::string::npos);
}

TEST(CubemapEdgeFixup, SingleTexelFacesTakeTheAverage)
{
    Faces faces(1);
    for (int f = 0; f < 6; ++f)
        faces.At(f, 0, 0) = (float)f;
    FixupCubeEdges(faces.surfaces, kCubeFixupSmoothTexel, 1);
    // The faces hold 0 to 5, which add up to 15, so each one ends at 2.5.
    for (int f = 0; f < 6; ++f)
        EXPECT_FLOAT_EQ(faces.At(f, 0, 0), 15.0f / 6.0f);
}

TEST(CubemapEdgeFixup, CornersMatchAndEdgesBlendInward)
{
    const int size = 16;
    Faces faces(size);
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < size * size; ++i)
            faces.data[f][i] = (float)f;
    // The depth is min(4, 16 / 2) = 4, so the edge texel and three inner texels change on each
    // side of a seam.
    FixupCubeEdges(faces.surfaces, kCubeFixupSmoothTexel, 4);

    // Face 0's upper-left texel is cube corner 7, shared with face 2's lower-right and face 4's upper-right.
    EXPECT_FLOAT_EQ(faces.At(0, 0, 0), faces.At(2, size - 1, size - 1));
    EXPECT_FLOAT_EQ(faces.At(0, 0, 0), faces.At(4, size - 1, 0));
    EXPECT_NEAR(faces.At(0, 0, 0), (0.0f + 2.0f + 4.0f) / 3.0f, 1e-5f);

    // Face 0's left edge meets face 4's right edge: the edge is the mean, the inner texels move
    // towards it by the smoothstep weight of t = 3/4, 2/4, 1/4.
    const float mean = 2.0f;
    // Row 5 lies outside the bands of the top and bottom edges, which reach rows 0 to 3 and 12 to
    // 15, so only this seam affects it.
    EXPECT_FLOAT_EQ(faces.At(0, 0, 5), mean);
    EXPECT_FLOAT_EQ(faces.At(4, size - 1, 5), mean);
    const double ts[] = { 0.75, 0.5, 0.25 };
    for (int i = 1; i <= 3; ++i)
    {
        const double t = ts[i - 1];
        const float w = (float)((-2.0 * t + 3.0) * t * t);
        // For i = 1 the weight is 0.84375, which moves face 0 from 0 to 1.6875 and face 4 from 4
        // to 2.3125.
        EXPECT_NEAR(faces.At(0, i, 5), 0.0f - w * (0.0f - mean), 1e-5f) << i;
        EXPECT_NEAR(faces.At(4, size - 1 - i, 5), 4.0f - w * (4.0f - mean), 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(faces.At(0, 4, 5), 0.0f) << "four texels in is untouched";
}
