// Tests of Texture2D's way to the device, through a recording device: the scaled and padded
// copies, the master texture limit, the freeing of unreadable data, device reloads, run-time
// compression and the process-wide filtering limits.
#include "Runtime/Graphics/TextureTestFixture.h"

#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Shaders/TexEnv.h"

using SerializeTest::LogCapture;

namespace
{
class Texture2DUpload : public TextureTest
{
protected:
    // RGB24 with red = x, green = y, blue = 7 on level 0.
    Texture2D* MakeGradient(int width, int height, int flags)
    {
        // The texture is returned with its pixels in memory but not uploaded, so each test decides
        // when the device sees it.
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGB24, flags, 1));
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows follow each other without padding, 3 bytes a pixel. The casts wrap above
                // 255, so x and y can be read back directly only for sides up to 256.
                pixels[(y * width + x) * 3 + 0] = (uint8_t)x;
                pixels[(y * width + x) * 3 + 1] = (uint8_t)y;
                pixels[(y * width + x) * 3 + 2] = 7;
            }
        // Runs after level 0 is filled, because the smaller levels are computed from it.
        if (flags & Texture2D::kMipmapMask)
            texture->RebuildMipMap();
        return texture;
    }
};

// Addresses level 0, which comes first in the recorded pixels, with row 0 at the bottom. For a
// 128-wide upload with 3 bytes a pixel, (10, 127) lies at (127 * 128 + 10) * 3 = 48798.
const uint8_t* PixelAt(const TextureRecordingDevice::Upload& upload, int x, int y, int bytesPerPixel)
{
    return upload.pixels.data() + ((size_t)y * upload.width + x) * bytesPerPixel;
}
}

TEST_F(Texture2DUpload, DeviceWithoutNonPowerOfTwoGetsAScaledAndAPaddedImage)
{
    // Without support for other sizes, 100 goes up to 128. One upload call then gives the device
    // two images: the stretched one under the main ID, followed by the padded one under the
    // unscaled ID.
    GetGraphicsCaps().npot = 0;
    Texture2D* texture = MakeGradient(100, 100, Texture2D::kMipmapMask);
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 2u);
    const TextureRecordingDevice::Upload& scaled = device.uploads[0];
    const TextureRecordingDevice::Upload& padded = device.uploads[1];
    EXPECT_EQ(scaled.texture, texture->GetTextureID());
    EXPECT_EQ(padded.texture, texture->GetUnscaledTextureIDRaw());
    for (const TextureRecordingDevice::Upload* upload : { &scaled, &padded })
    {
        EXPECT_EQ(upload->width, 128);
        EXPECT_EQ(upload->height, 128);
        EXPECT_EQ(upload->format, kTexFormatRGB24);
        // 128 halves down to 1 in 8 levels. Both copies carry the chain of the device size, not
        // the 7 levels of the 100 x 100 data.
        EXPECT_EQ(upload->mipCount, 8);
        EXPECT_EQ(upload->flags, 1u);
        ASSERT_EQ(upload->pixels.size(), (size_t)CalculateImageMipMapSize(128, 128, kTexFormatRGB24));
    }
    // Scaled: the gradient stretched over 128 columns and rows.
    EXPECT_LE(PixelAt(scaled, 0, 0, 3)[0], 1);
    EXPECT_GE(PixelAt(scaled, 127, 0, 3)[0], 98);
    EXPECT_GE(PixelAt(scaled, 0, 127, 3)[1], 98);
    // Column 64 is the middle of 128, so it shows about column 50 of the source; the tolerance
    // leaves room for the filter.
    EXPECT_NEAR(PixelAt(scaled, 64, 0, 3)[0], 50, 2);
    // Padded: the 100 x 100 pixels unscaled in the corner, the last column and row repeated.
    for (int y : { 0, 50, 99 })
        for (int x : { 0, 37, 99 })
        {
            EXPECT_EQ(PixelAt(padded, x, y, 3)[0], x);
            EXPECT_EQ(PixelAt(padded, x, y, 3)[1], y);
        }
    // Columns 100 to 127 have no source pixels and repeat column 99. Sampling at the image's edge
    // then blends with the edge colour and not with leftover memory.
    EXPECT_EQ(PixelAt(padded, 127, 20, 3)[0], 99);
    EXPECT_EQ(PixelAt(padded, 127, 20, 3)[1], 20);
    EXPECT_EQ(PixelAt(padded, 10, 127, 3)[1], 99);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_TRUE(texture->IsUnscaledUploaded());
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetUnscaledTextureIDRaw());
    // Either ID must lead back to the same texture object, as both are registered for it.
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetUnscaledTextureIDRaw()), texture);

    // A second upload updates both device images in place.
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 4u);
    // The first uploads had flag 1, which creates the device image. With flag 0 the existing one
    // is updated, which works because size and format are unchanged.
    EXPECT_EQ(device.uploads[2].flags, 0u);
    EXPECT_EQ(device.uploads[3].flags, 0u);
}

TEST_F(Texture2DUpload, BlockFormatOfAnOddSizeGetsRGBA32ScaledAndBlockCopiedPadding)
{
    // npot is left alone here: a 6 x 6 block texture needs both copies because its sides are not
    // multiples of 4. Blocks cannot be stretched as they are, so the scaled copy is decoded to
    // RGBA32, while the padded copy stays DXT1.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT1, 0, 1));
    // Four blocks of distinct solid colours (both end colours equal, indices 0).
    const uint16_t colors[4] = { 0xF800, 0x07E0, 0x001F, 0xFFFF };
    for (int block = 0; block < 4; ++block)
    {
        uint8_t* data = texture->GetRawImageData() + block * 8;
        memcpy(data, &colors[block], 2);
        memcpy(data + 2, &colors[block], 2);
        memset(data + 4, 0, 4);
    }
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 2u);
    const TextureRecordingDevice::Upload& scaled = device.uploads[0];
    const TextureRecordingDevice::Upload& padded = device.uploads[1];
    // The device size of the block format, whose mip chain and texel size the device uses.
    EXPECT_EQ(scaled.format, kTexFormatRGBA32);
    EXPECT_EQ(scaled.width, 8);
    EXPECT_EQ(scaled.height, 8);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 8);
    EXPECT_EQ(padded.format, kTexFormatDXT1);
    EXPECT_EQ(padded.width, 8);
    ASSERT_EQ(padded.pixels.size(), 32u);
    // 6 x 6 pixels already occupy 2 x 2 whole blocks, 4 * 8 = 32 bytes, which is exactly an 8 x 8
    // image. Padding therefore has to copy the blocks byte for byte.
    EXPECT_EQ(0, memcmp(padded.pixels.data(), texture->GetRawImageData(), 32));
    // The scaled image's bottom-left corner is the first block's red, the top-right the white.
    EXPECT_EQ(PixelAt(scaled, 0, 0, 4)[0], 255);
    EXPECT_EQ(PixelAt(scaled, 0, 0, 4)[1], 0);
    EXPECT_EQ(PixelAt(scaled, 7, 7, 4)[1], 255);
    EXPECT_EQ(PixelAt(scaled, 7, 7, 4)[2], 255);
}

TEST_F(Texture2DUpload, MipmappedBlockFormatCopiesHoldTheDeviceSizesWholeChain)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(6, 10, kTexFormatDXT5, Texture2D::kMipmapMask, 1));
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 2u);
    // 6 x 10 becomes 8 x 12 on the device, with the levels 8 x 12, 4 x 6, 2 x 3 and 1 x 1. That is
    // 127 pixels, or 508 bytes, as RGBA32. In DXT5 it is 6 + 2 + 1 + 1 blocks of 16 bytes, 160 in
    // all.
    EXPECT_EQ(device.uploads[0].mipCount, 4);
    EXPECT_EQ(device.uploads[0].pixels.size(), (size_t)CalculateImageMipMapSize(8, 12, kTexFormatRGBA32));
    EXPECT_EQ(device.uploads[1].pixels.size(), (size_t)CalculateImageMipMapSize(8, 12, kTexFormatDXT5));
}

TEST_F(Texture2DUpload, MasterTextureLimitSkipsTopLevelsButKeepsOne)
{
    Texture::SetMasterTextureLimit(2, false);
    // The skip is the smaller of the limit and the level count minus one. Size 16 has 5 levels and
    // skips the full 2; size 2 has 2 levels and can skip 1; size 1 must keep its only level.
    const struct { int size; int skip; } cases[] = { { 16, 2 }, { 2, 1 }, { 1, 0 } };
    for (const auto& row : cases)
    {
        Texture2D* texture = MakeGradient(row.size, row.size, Texture2D::kMipmapMask);
        device.uploads.clear();
        texture->UploadTexture(false);
        ASSERT_EQ(device.uploads.size(), 1u) << row.size;
        EXPECT_EQ(device.uploads[0].skipMipLevels, row.skip) << row.size;
    }
    // The same limit again changes nothing, even when reloading is asked for.
    device.uploads.clear();
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_TRUE(device.uploads.empty());
    // A changed limit with reloading asked for uploads each of the three textures made in the loop
    // once more.
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(device.uploads.size(), 3u);
}

TEST_F(Texture2DUpload, UnreadableTextureFreesItsDataAfterTheUpload)
{
    Texture2D* texture = MakeGradient(8, 8, 0);
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    LogCapture log;
    // The pixels went with the first upload, so a second one can only report the lack of data; the
    // count of uploads stays at 1.
    texture->UploadTexture(false);
    EXPECT_EQ(log.Count("No Texture memory available to upload"), 1);
    EXPECT_EQ(device.uploads.size(), 1u);
}

TEST_F(Texture2DUpload, ApplyOnCompressedDataUploadsWithoutRebuildingMips)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT5, Texture2D::kMipmapMask, 1));
    LogCapture log;
    // Asks for new mipmaps, which compressed data cannot have. Apply must leave that step out
    // quietly and still upload, whereas calling RebuildMipMap directly reports it.
    texture->Apply(true, false);
    EXPECT_EQ(log.Stop(), "");
    EXPECT_EQ(device.uploads.size(), 1u);
    LogCapture rebuild;
    texture->RebuildMipMap();
    EXPECT_EQ(rebuild.Count("Rebuilding mipmaps of compressed textures is not supported"), 1);
}

TEST_F(Texture2DUpload, ApplyMakingTheTextureUnreadableKeepsOnlyTheDeviceCopy)
{
    Texture2D* texture = MakeGradient(8, 8, 0);
    // The second argument gives up the pixels after the upload. The device copy is then the only
    // one, which is why the texture is marked as unreloadable.
    texture->Apply(false, true);
    EXPECT_FALSE(texture->GetIsReadable());
    EXPECT_TRUE(texture->GetIsUnreloadable());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(Texture2DUpload, DeviceReloadRestoresEveryTextureButTheUnreloadableOnes)
{
    Texture2D* plain = MakeGradient(8, 8, 0);
    Texture2D* unreloadable = MakeGradient(8, 8, 0);
    plain->UploadTexture(false);
    unreloadable->Apply(false, true);
    device.uploads.clear();
    device.deleted.clear();

    // A reload: unforced unload, then upload.
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(device.CountUploadsOf(plain->GetTextureID()), 1);
    EXPECT_EQ(device.CountUploadsOf(unreloadable->GetTextureID()), 0);
    EXPECT_EQ(std::count(device.deleted.begin(), device.deleted.end(), unreloadable->GetTextureID()), 0);
    EXPECT_TRUE(unreloadable->IsUploaded());
    ASSERT_FALSE(device.uploads.empty());
    // The unload removed the device image, so this upload has to create it anew instead of
    // updating it in place.
    EXPECT_EQ(device.uploads[0].flags & Texture2D::kUploadTextureDontUseSubImage, 1u);

    // The device's full clean-up and re-creation: the unreloadable texture has no device memory.
    Texture::ReloadAll(true, false, true);
    EXPECT_FALSE(plain->IsUploaded());
    EXPECT_FALSE(unreloadable->IsUploaded());
    device.uploads.clear();
    Texture::ReloadAll(false, true, false);
    EXPECT_TRUE(plain->IsUploaded());
    EXPECT_FALSE(unreloadable->IsUploaded());
    EXPECT_EQ(device.CountUploadsOf(unreloadable->GetTextureID()), 0);
}

TEST_F(Texture2DUpload, CompressTurnsColourIntoDXT1AndAlphaIntoDXT5)
{
    const struct { const char* name; TextureFormat from; TextureFormat to; } cases[] = {
        { "RGB24", kTexFormatRGB24, kTexFormatDXT1 },
        { "ARGB32", kTexFormatARGB32, kTexFormatDXT5 },
        { "DXT1", kTexFormatDXT1, kTexFormatDXT1 },
    };
    for (const auto& row : cases)
    {
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitTexture(16, 16, row.from, Texture2D::kMipmapMask, 1));
        ImageReference image;
        // The clear runs only when the level can be written as plain pixels. It fills level 0, and
        // RebuildMipMap then spreads the colour to the smaller levels.
        if (texture->GetWriteImageReference(&image, 0, 0))
            image.ClearImage(ColorRGBA32(200, 40, 90, 128));
        texture->RebuildMipMap();
        device.uploads.clear();
        texture->Compress(false);
        EXPECT_EQ(texture->GetTextureFormat(), row.to) << row.name;
        // Data that is already compressed stays as it is and is not uploaded again. The row ends
        // here because the checks below expect an upload.
        if (row.from == row.to)
        {
            EXPECT_TRUE(device.uploads.empty()) << row.name;
            continue;
        }
        EXPECT_TRUE(texture->HasMipMap()) << row.name;
        ASSERT_EQ(device.uploads.size(), 1u) << row.name;
        EXPECT_EQ(device.uploads[0].format, row.to) << row.name;
        // Every level holds the colour, within DXT's precision.
        for (int level = 0; level < texture->CountDataMipmaps(); ++level)
        {
            // Sized by the function and not by the level's sides, because a small DXT level still
            // yields the 16 colours of a whole block.
            std::vector<ColorRGBA32> colors((size_t)texture->GetPixels32ColorCount(level));
            ASSERT_TRUE(texture->GetPixels32(level, colors.data(), (int)colors.size())) << row.name;
            // DXT stores red and blue in 5 bits, so neighbouring values lie about 8 apart. Alpha
            // is checked more closely: 128 survives in DXT5, while RGB24 has no alpha and reads as
            // 255.
            EXPECT_NEAR(colors[0].r, 200, 8) << row.name << " level " << level;
            EXPECT_NEAR(colors[0].g, 40, 8) << row.name << " level " << level;
            EXPECT_NEAR(colors[0].a, row.to == kTexFormatDXT5 ? 128 : 255, 2) << row.name << " level " << level;
        }
    }
    // Without DXT support the call does nothing.
    GetGraphicsCaps().hasS3TCCompression = false;
    Texture2D* texture = MakeGradient(8, 8, 0);
    texture->Compress(true);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    // An unreadable texture says why.
    texture->SetIsReadable(false);
    // DXT support is still switched off here, so the message about readability must come even on a
    // device that could not compress at all.
    LogCapture log;
    texture->Compress(true);
    EXPECT_EQ(log.Count("is not readable, Compress will not work."), 1);
}

TEST_F(Texture2DUpload, AnisotropicModeReachesEveryTexture)
{
    Texture2D* texture = MakeGradient(8, 8, 0);
    texture->UploadTexture(false);
    // Searches the trace backwards for the newest line that starts with SetTextureParams; rfind
    // with position 0 tests only the start of the string. The loop tests i before lowering it, so
    // the unsigned index stops at 0 without wrapping. With no such line it answers an empty
    // string.
    const auto lastAniso = [this]() {
        for (size_t i = device.trace.size(); i-- > 0;)
            if (device.trace[i].rfind("SetTextureParams", 0) == 0)
                return device.trace[i];
        return std::string();
    };
    Texture::SetAnisoLimit(Texture::kAnisoDisable);
    texture->GetSettings().m_Aniso = 4;
    // The field was changed directly through GetSettings, which tells the device nothing, so the
    // settings have to be applied by hand. Disabled filtering turns the 4 into 1.
    texture->ApplySettings();
    EXPECT_NE(lastAniso().find("aniso 1 "), std::string::npos) << lastAniso();
    texture->GetSettings().m_Aniso = 1;
    Texture::SetAnisoLimit(Texture::kAnisoForceEnable);
    // A level of 1 is raised to 9 when filtering is forced. SetAnisoLimit applies this by itself,
    // without a call to ApplySettings. The space after the number keeps it from matching a longer
    // number with the same first digit.
    EXPECT_NE(lastAniso().find("aniso 9 "), std::string::npos) << lastAniso();
    // The same mode again applies nothing.
    const size_t before = device.trace.size();
    Texture::SetAnisoLimit(Texture::kAnisoForceEnable);
    EXPECT_EQ(device.trace.size(), before);
    // Equal defaults apply nothing; new limits re-apply the current mode.
    Texture::SetGlobalAnisoLimits(-1, -1);
    EXPECT_EQ(device.trace.size(), before);
    // The forced mode is still on, so the texture's level of 1 now goes up to the new lower limit
    // of 5.
    Texture::SetGlobalAnisoLimits(5, 12);
    EXPECT_NE(lastAniso().find("aniso 5 "), std::string::npos) << lastAniso();
    // These limits are static and outlive the test, so they are put back for the tests that run
    // later in the same process.
    Texture::SetGlobalAnisoLimits(-1, -1);
    Texture::SetAnisoLimit(Texture::kAnisoEnable);
    // Setting a value to what it already is does not touch the device.
    const size_t settled = device.trace.size();
    texture->SetFilterMode(texture->GetSettings().m_FilterMode);
    EXPECT_EQ(device.trace.size(), settled);
    texture->SetFilterMode(kTexFilterNearest);
    EXPECT_GT(device.trace.size(), settled);
}

TEST_F(Texture2DUpload, CleanupReleasesBothHandlesAndTheMapEntries)
{
    GetGraphicsCaps().npot = 0;
    Texture2D* texture = MakeGradient(10, 10, 0);
    texture->UploadTexture(false);
    // Both IDs are noted while the texture exists, because they are needed after its destruction
    // to look for the map entries and the deletions.
    const TextureID main = texture->GetTextureID();
    const TextureID unscaled = texture->GetUnscaledTextureIDRaw();
    ASSERT_EQ(device.uploads.size(), 2u);
    Forget(texture);
    DestroySingleObject(texture);
    EXPECT_EQ(Texture::FindTextureByID(main), nullptr);
    EXPECT_EQ(Texture::FindTextureByID(unscaled), nullptr);
    // Exactly one deletion for each ID: none would leak the device image, and two could hit an ID
    // that has been given out again.
    EXPECT_EQ(std::count(device.deleted.begin(), device.deleted.end(), main), 1);
    EXPECT_EQ(std::count(device.deleted.begin(), device.deleted.end(), unscaled), 1);
}

TEST_F(Texture2DUpload, MipBiasChangesReachTheBoundTextureEnvironments)
{
    Texture2D* texture = MakeGradient(8, 8, 0);
    Tintcraft::TexEnv first;
    Tintcraft::TexEnv second;
    first.SetTextureInfo(texture->GetTextureID(), kTexDim2D, texture, nullptr);
    second.SetTextureInfo(texture->GetTextureID(), kTexDim2D, texture, nullptr);
    // The texture keeps track of the environments it is bound to. That list lets a new bias reach
    // both of them, and lets the texture clear their pointers when it is destroyed.
    ASSERT_EQ(texture->GetTexEnvUserCount(), 2u);
    texture->SetMipMapBias(1.5f);
    EXPECT_EQ(first.GetMipBias(), 1.5f);
    EXPECT_EQ(second.GetMipBias(), 1.5f);
    // The texture's end leaves no binding pointing at it.
    Forget(texture);
    DestroySingleObject(texture);
    // Both environments outlive the texture in this test, so a binding that was not cleared would
    // be left with a dangling pointer.
    EXPECT_EQ(first.GetTexture(), nullptr);
    EXPECT_EQ(second.GetTexture(), nullptr);
}
