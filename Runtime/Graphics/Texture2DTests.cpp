// Tests of Texture2D's data: creation rules, device sizes, the stored form in both byte orders
// (through the data-file builder and the persistent manager) and the refusal of stored data
// whose format or sizes do not add up.
#include "Runtime/Graphics/TextureTestFixture.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <unistd.h>

using SerializeTest::LogCapture;

namespace
{
class Texture2DData : public TextureTest
{
protected:
    // A texture whose bytes count up from seed, with settings away from the defaults.
    Texture2D* MakePatterned(int width, int height, TextureFormat format, int flags, uint8_t seed)
    {
        Texture2D* texture = NewTexture();
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1));
        // The step of 7 is odd, so 256 bytes in a row all differ before the pattern repeats, and a
        // moved or swapped byte shows in a comparison. With seed 11 the data starts 11, 18, 25;
        // the cast wraps sums above 255.
        for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
            texture->GetRawImageData()[i] = (uint8_t)(seed + i * 7);
        texture->SetName("pattern");
        texture->GetSettings().m_FilterMode = kTexFilterTrilinear;
        texture->GetSettings().m_Aniso = 3;
        texture->GetSettings().m_MipBias = -0.5f;
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->SetUsageMode(kTexUsageLightmapRGBM);
        texture->SetStoredColorSpace(kTexColorSpaceSRGB);
        texture->SetIsReadable(false);
        texture->SetReadAllowed(false);
        return texture;
    }

    static void ExpectSameTexture(const Texture2D& read, const Texture2D& written, const char* what)
    {
        // Adds the text of what to each failure below, which tells the byte order and type tree
        // combinations apart when one helper serves them all.
        SCOPED_TRACE(what);
        EXPECT_STREQ(read.GetName(), written.GetName());
        EXPECT_EQ(read.GetDataWidth(), written.GetDataWidth());
        EXPECT_EQ(read.GetDataHeight(), written.GetDataHeight());
        EXPECT_EQ(read.GetCompleteImageSize(), written.GetCompleteImageSize());
        EXPECT_EQ(read.GetTextureFormat(), written.GetTextureFormat());
        EXPECT_EQ(read.HasMipMap(), written.HasMipMap());
        EXPECT_EQ(read.GetIsReadable(), written.GetIsReadable());
        EXPECT_EQ(read.GetReadAllowed(), written.GetReadAllowed());
        EXPECT_EQ(read.GetImageCount(), written.GetImageCount());
        EXPECT_EQ(read.GetDimension(), written.GetDimension());
        EXPECT_EQ(read.GetSettings().m_FilterMode, written.GetSettings().m_FilterMode);
        EXPECT_EQ(read.GetSettings().m_Aniso, written.GetSettings().m_Aniso);
        EXPECT_EQ(read.GetSettings().m_MipBias, written.GetSettings().m_MipBias);
        EXPECT_EQ(read.GetSettings().m_WrapMode, written.GetSettings().m_WrapMode);
        EXPECT_EQ(read.GetUsageMode(), written.GetUsageMode());
        EXPECT_EQ(read.GetStoredColorSpace(), written.GetStoredColorSpace());
        EXPECT_EQ(read.GetGLWidth(), written.GetGLWidth());
        EXPECT_EQ(read.GetGLHeight(), written.GetGLHeight());
        // Stops the helper before memcmp is given a null pointer, which happens when the pixels
        // were dropped by an upload. It leaves only this helper; the calling test goes on.
        ASSERT_NE(read.GetRawImageData(), nullptr);
        EXPECT_EQ(0, memcmp(read.GetRawImageData(), written.GetRawImageData(), (size_t)written.GetCompleteImageSize()));
    }
};

// Where the stored fields lie for an empty name: the name's length, then the table's fields.
enum StoredOffsets
{
    // An empty name is stored as its 4-byte length alone, which puts the width at 4. A longer name
    // would move all these offsets, so tests that use them first set the name to an empty string.
    kWidthOffset = 4,
    kHeightOffset = 8,
    kCompleteImageSizeOffset = 12,
    kFormatOffset = 16,
    // The format ends at 20 and three bools follow in bytes 20 to 22; alignment to 4 bytes then
    // puts the image count at 24.
    kImageCountOffset = 24,
    // After the image count come the dimension at 28, 16 bytes of texture settings from 32, the
    // lightmap format at 48 and the colour space at 52. Adding, removing or reordering a stored
    // field means changing these offsets too.
    kByteCountOffset = 56,
    kImageDataOffset = 60
};

// Overwrites 4 bytes in the machine's own byte order, so it suits data written by
// WriteObject<false>. The caller must see to it that offset + 4 lies within bytes, as indexing a
// vector checks nothing.
void PatchInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    memcpy(&bytes[offset], &value, 4);
}
}

TEST_F(Texture2DData, InitTextureAcceptsSidesUpTo10000AndAValidFormat)
{
    // The limit is tested from both sides: 10000 is accepted and 10001 refused, for width and
    // height separately. The 10000 square uses Alpha8 to keep its 100 million pixels at one byte
    // each. TextureFormat takes plain integers, so the compiler lets 14 and 60 through and
    // InitTexture has to refuse them at run time.
    const struct { const char* name; int width; int height; TextureFormat format; bool ok; const char* message; } cases[] = {
        { "10000 wide", 10000, 1, kTexFormatRGBA32, true, nullptr },
        { "10000 high", 1, 10000, kTexFormatAlpha8, true, nullptr },
        { "10000 square", 10000, 10000, kTexFormatAlpha8, true, nullptr },
        { "10001 wide", 10001, 1, kTexFormatRGBA32, false, "Texture has out of range width / height" },
        { "10001 high", 1, 10001, kTexFormatRGBA32, false, "Texture has out of range width / height" },
        { "negative width", -1, 4, kTexFormatRGBA32, false, "Texture has out of range width / height" },
        { "negative height", 4, -1, kTexFormatRGBA32, false, "Texture has out of range width / height" },
        { "format 14", 4, 4, 14, false, "TextureFormat is invalid!" },
        { "format 60", 4, 4, 60, false, "TextureFormat is invalid!" },
    };
    for (const auto& row : cases)
    {
        Texture2D* texture = NewTexture();
        LogCapture log;
        EXPECT_EQ(texture->InitTexture(row.width, row.height, row.format, 0, 1), row.ok) << row.name;
        const std::string text = log.Stop();
        // A null message marks a row that must succeed. Its log is not examined; the stored width
        // shows that the call took effect.
        if (row.message != nullptr)
        {
            EXPECT_NE(text.find(row.message), std::string::npos) << row.name << ": " << text;
        }
        else
        {
            EXPECT_EQ(texture->GetDataWidth(), row.width) << row.name;
        }
    }
}

TEST_F(Texture2DData, ANewTextureHoldsCDBytes)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    ASSERT_EQ(texture->GetCompleteImageSize(), 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 0xCD) << i;
    // A cube map's storage holds six images.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 6));
    // The storage counts a whole mip chain for each image. Here a chain is 16 + 4 + 1 = 21 pixels
    // of 4 bytes, 84 bytes, so the six faces take 504.
    EXPECT_EQ(texture->GetStorageMemorySize(), 6 * CalculateImageMipMapSize(4, 4, kTexFormatRGBA32));
}

TEST_F(Texture2DData, DeviceSizeFollowsTheBlockMultipleAndPowerOfTwoSupport)
{
    // Two roundings are at work. DXT1 sides go up to a multiple of 4 whatever the support, so 6
    // becomes 8 and 12 stays. Other sides go up to a power of two, 100 x 50 to 128 x 64, when npot
    // is 0, or when it is 1 and the texture has mipmaps. With npot 1 and no mipmaps the size
    // stays, but the wrap mode must turn to clamp.
    const struct { const char* name; int npot; int width; int height; TextureFormat format; int flags; int glWidth; int glHeight; int wrap; } cases[] = {
        { "DXT1 6x6, full support", 2, 6, 6, kTexFormatDXT1, 0, 8, 8, kTexWrapRepeat },
        { "DXT1 6x6, no support", 0, 6, 6, kTexFormatDXT1, 0, 8, 8, kTexWrapRepeat },
        { "DXT1 12x12, full support", 2, 12, 12, kTexFormatDXT1, 0, 12, 12, kTexWrapRepeat },
        { "100x50 without mips, restricted", 1, 100, 50, kTexFormatRGB24, 0, 100, 50, kTexWrapClamp },
        { "100x50 with mips, restricted", 1, 100, 50, kTexFormatRGB24, Texture2D::kMipmapMask, 128, 64, kTexWrapRepeat },
        { "100x50 with mips, full", 2, 100, 50, kTexFormatRGB24, Texture2D::kMipmapMask, 100, 50, kTexWrapRepeat },
        { "100x50 without mips, none", 0, 100, 50, kTexFormatRGB24, 0, 128, 64, kTexWrapRepeat },
    };
    for (const auto& row : cases)
    {
        // Set before InitTexture, so that the sizes worked out for the new texture already follow
        // this row's support level.
        GetGraphicsCaps().npot = row.npot;
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitTexture(row.width, row.height, row.format, row.flags, 1)) << row.name;
        EXPECT_EQ(texture->GetGLWidth(), row.glWidth) << row.name;
        EXPECT_EQ(texture->GetGLHeight(), row.glHeight) << row.name;
        EXPECT_EQ(texture->GetSettings().m_WrapMode, row.wrap) << row.name;
        // The texel size follows the device width and not the data width: a 100-wide texture
        // padded to 128 gives 1 / 128.
        EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / row.glWidth) << row.name;
    }
}

// The second InitTexture repeats the size and format of the first, so the allocated total must
// come out the same. Had the old pixels stayed, it would be 64 * 64 * 4 = 16384 bytes higher. The
// trace length is taken after the first call, so only device calls made by the threaded one would
// change it.
TEST_F(Texture2DData, ThreadedInitializeFreesTheOldPixelsWithoutTouchingTheDevice)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
    const size_t before = device.trace.size();
    const size_t allocated = GetMemoryManager().GetAllocatedMemory(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, Texture2D::kThreadedInitialize, 1));
    EXPECT_EQ(GetMemoryManager().GetAllocatedMemory(kMemTexture), allocated);
    EXPECT_EQ(device.trace.size(), before);
}

TEST_F(Texture2DData, StoredFormReadsBackFieldForFieldInBothByteOrders)
{
    // RGB565 has 2-byte pixels, so a missing or doubled byte swap changes them. The sides 6 and 5
    // are uneven and not powers of two, which would reveal exchanged width and height.
    Texture2D* written = MakePatterned(6, 5, kTexFormatRGB565, Texture2D::kMipmapMask, 3);
    // Loading uploads, which would drop an unreadable texture's pixels.
    written->SetIsReadable(true);
    for (bool bigEndian : { false, true })
    {
        for (bool typeTrees : { true, false })
        {
            const std::string what = std::string(bigEndian ? "big" : "little") + "-endian" + (typeTrees ? " with" : " without") + " type trees";
            DataFileOptions options;
            options.bigEndian = bigEndian;
            options.typeTrees = typeTrees;
            DataFileBuilder builder(options);
            builder.AddObject(1, *written);
            // The process ID and both flags are part of the name, so neither test processes
            // running side by side nor the four passes of the loops share a file.
            const std::string pathText = testing::TempDir() + "Texture2DData_" + std::to_string(getpid()) + "_" + std::to_string(bigEndian) + std::to_string(typeTrees) + ".assets";
            ASSERT_TRUE(builder.WriteToFile(pathText)) << what;
            const KorvaStr path(pathText.c_str());
            // The 1 is the file ID given to AddObject above. The cast yields null if the object
            // could not be loaded or is of another class, which the next line catches.
            Texture2D* read = dynamic_instanceID_cast<Texture2D*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
            ASSERT_NE(read, nullptr) << what;
            ExpectSameTexture(*read, *written, what.c_str());
            // The object goes first, then the manager's stream for the path, and the file is
            // deleted last, when nothing uses it any more.
            UnloadObject(read);
            GetPersistentManager().UnloadStream(path);
            std::remove(pathText.c_str());
        }
    }
}

TEST_F(Texture2DData, OtherByteOrderSwapsOnlyThePacked16BitAndFloatFormats)
{
    // unit is the number of bytes that are swapped together. Alpha16 has 1 although its pixels are
    // two bytes wide: its data is stored as it lies in memory, like RGBA32 and the DXT1 blocks.
    const struct { const char* name; TextureFormat format; int unit; } cases[] = {
        { "RGB565", kTexFormatRGB565, 2 },
        { "ARGB4444", kTexFormatARGB4444, 2 },
        { "RGBA4444", kTexFormatRGBA4444, 2 },
        { "ARGBFloat", kTexFormatARGBFloat, 4 },
        { "Alpha16", kTexFormatAlpha16, 1 },
        { "RGBA32", kTexFormatRGBA32, 1 },
        { "DXT1", kTexFormatDXT1, 1 },
    };
    for (const auto& row : cases)
    {
        Texture2D* written = MakePatterned(4, 4, row.format, 0, 11);
        // kImageDataOffset holds only for an empty name, and MakePatterned has set one.
        written->SetName("");
        const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<true>(*written);
        const uint8_t* pixels = written->GetRawImageData();
        const int size = written->GetCompleteImageSize();
        ASSERT_GE(stored.size(), (size_t)kImageDataOffset + size) << row.name;
        // The file holds each unit with its bytes reversed.
        for (int i = 0; i < size; ++i)
        {
            // Finds the byte that mirrors i within its unit. For unit 4 and i = 5 the unit starts
            // at 4 and the mirror is 4 + (3 - 1) = 6; for unit 2 it is 4 + (1 - 1) = 4. With unit
            // 1 the mirror is i itself, so the bytes must be unchanged.
            const int unitStart = i / row.unit * row.unit;
            const int mirrored = unitStart + (row.unit - 1 - (i - unitStart));
            ASSERT_EQ(stored[kImageDataOffset + i], pixels[mirrored]) << row.name << " byte " << i;
        }
        Texture2D* read = NewTexture();
        ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*read, stored)) << row.name;
        EXPECT_FALSE(read->GetIsReadable()) << row.name;
        EXPECT_FALSE(read->GetReadAllowed()) << row.name;
        EXPECT_EQ(read->GetSettings().m_MipBias, -0.5f) << row.name;
        // The texture is unreadable but still has its pixels, because it is an upload that drops
        // them and this test makes none.
        ASSERT_NE(read->GetRawImageData(), nullptr) << row.name;
        EXPECT_EQ(0, memcmp(read->GetRawImageData(), pixels, (size_t)size)) << row.name;
    }
}

TEST_F(Texture2DData, StoredDataThatDoesNotAddUpIsRefused)
{
    Texture2D* written = MakePatterned(4, 4, kTexFormatRGBA32, 0, 1);
    written->SetName("");
    const std::vector<uint8_t> good = ObjectTransferTest::WriteObject<false>(*written);
    // A good texture needs 4 * 4 * 4 = 64 bytes, so 63 is the largest size that is too small, and
    // 2 images would need 128. Width 0x40000000 with height 4 needs 2^34 bytes, which would wrap
    // to 0 in 32 bits and pass as small. With both sides huge the product is close to 2^64, beyond
    // a signed 64-bit number, so that row must be stopped by the range check.
    const struct { const char* name; size_t offset; int32_t value; bool truncate; const char* message; bool hugeHeight; } cases[] = {
        { "format 60", kFormatOffset, 60, false, "the stored format 60 is not a texture format", false },
        { "format 0xFFFFFF00", kFormatOffset, (int32_t)0xFFFFFF00, false, "is not a texture format", false },
        { "format 20", kFormatOffset, 20, false, "the stored format 20 is not a texture format", false },
        { "image size below the sides' need", kCompleteImageSizeOffset, 63, false, "its image size 63 is smaller than the 64 bytes", false },
        { "negative width", kWidthOffset, -4, false, "is out of range", false },
        { "huge width", kWidthOffset, 0x40000000, false, "smaller than the", false },
        { "huge width and height", kWidthOffset, 0x7FFFFFFF, false, "is out of range", true },
        { "more images than data", kImageCountOffset, 2, false, "its image data holds 64 bytes of the 128", false },
        { "byte count short", kByteCountOffset, 32, true, "its image data holds 32 bytes of the 64", false },
    };
    for (const auto& row : cases)
    {
        // Each row starts from a fresh copy, so patches do not add up from row to row.
        std::vector<uint8_t> stored = good;
        PatchInt(stored, row.offset, row.value);
        if (row.hugeHeight)
            PatchInt(stored, kHeightOffset, 0x7FFFFFF0);
        // Cuts the data to 60 + 32 = 92 bytes, so that the stored byte count agrees with what is
        // there. The refusal then comes from comparing the count with the size the texture needs,
        // not from running out of input.
        if (row.truncate)
            stored.resize(kImageDataOffset + (size_t)row.value);
        Texture2D* read = NewTexture();
        LogCapture log;
        ObjectTransferTest::ReadObject<false>(*read, stored);
        const std::string text = log.Stop();
        EXPECT_NE(text.find("is refused: "), std::string::npos) << row.name << ": " << text;
        EXPECT_NE(text.find(row.message), std::string::npos) << row.name << ": " << text;
        // A refused texture must end up as an empty one: no pixels, zero width, no images. Later
        // calls such as AwakeFromLoad rely on that to find nothing to do.
        EXPECT_EQ(read->GetRawImageData(), nullptr) << row.name;
        EXPECT_EQ(read->GetDataWidth(), 0) << row.name;
        EXPECT_EQ(read->GetImageCount(), 0) << row.name;
        // Nothing is uploaded or read from a refused texture.
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(read->GetPixels32ColorCount(0), 0) << row.name;
    }
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(Texture2DData, AnEmptyTextureLoadsAndAwakesWithoutADevice)
{
    Texture2D* written = NewTexture();
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*written);
    // The texture is created, read, awoken and destroyed while there is no device, so each of
    // these steps must manage without one. The fixture's device goes back at the end, after the
    // destruction.
    SetGfxDevice(nullptr);
    Texture2D* read = NewTexture();
    LogCapture log;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, stored));
    read->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(log.Stop(), "");
    Forget(read);
    DestroySingleObject(read);
    SetGfxDevice(&device);
}

TEST_F(Texture2DData, TypeTreeNamesTheImageDataTypeless)
{
    Texture2D* texture = NewTexture();
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*texture);
    // Joins name and type of each child into one string, so a single comparison covers names,
    // types and order. The order matters beyond this test, since the stored offsets used above are
    // counted from it.
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    const std::vector<std::string> expected = {
        "m_Name:string", "m_Width:int", "m_Height:int", "m_CompleteImageSize:int", "m_TextureFormat:int", "m_MipMap:bool", "m_IsReadable:bool",
        "m_ReadAllowed:bool", "m_ImageCount:int", "m_TextureDimension:int", "m_TextureSettings:GLTextureSettings", "m_LightmapFormat:int",
        "m_ColorSpace:int", "image data:TypelessData",
    };
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(tree.m_Type.c_str(), "Texture2D");
}

TEST_F(Texture2DData, UnreadableTextureFromAFileIsReadAgainOnReloadKeepingRunTimeSettings)
{
    Texture2D* written = MakePatterned(8, 8, kTexFormatRGBA32, 0, 5);
    // A separate copy of the 8 * 8 * 4 = 256 bytes, against which the uploads are compared at the
    // end.
    const std::vector<uint8_t> pixels(written->GetRawImageData(), written->GetRawImageData() + 256);
    written->SetIsReadable(false);
    const std::string pathText = testing::TempDir() + "Texture2DData_reload_" + std::to_string(getpid()) + ".assets";
    DataFileBuilder builder;
    builder.AddObject(1, *written);
    ASSERT_TRUE(builder.WriteToFile(pathText));
    const KorvaStr path(pathText.c_str());
    device.uploads.clear();
    Texture2D* read = dynamic_instanceID_cast<Texture2D*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(read, nullptr);
    // Loading uploaded it and dropped the pixels.
    ASSERT_EQ(device.CountUploadsOf(read->GetTextureID()), 1);
    EXPECT_EQ(read->GetRawImageData(), nullptr);

    read->SetFilterMode(kTexFilterNearest);
    // Unloads and uploads again. The texture has no pixels in memory at this point, so the second
    // upload has to fetch them from the file; the file and its stream must therefore stay until
    // the end of the test.
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(device.CountUploadsOf(read->GetTextureID()), 2);
    // The file holds trilinear. Nearest was set after loading, so reading the file again must
    // bring back the pixels without the stored settings.
    EXPECT_EQ(read->GetSettings().m_FilterMode, kTexFilterNearest);
    for (const TextureRecordingDevice::Upload& upload : device.uploads)
    {
        if (upload.texture == read->GetTextureID())
        {
            EXPECT_EQ(upload.pixels, pixels);
        }
    }
    UnloadObject(read);
    GetPersistentManager().UnloadStream(path);
    std::remove(pathText.c_str());
}
