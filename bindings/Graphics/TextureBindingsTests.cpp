// Tests of the texture and sprite internal calls as scripts call them ("TextureBindingScripts"),
// on a recording device: creation and its refusals, the readable rule, pixel access as a table,
// images loaded and encoded (checked with libpng against pictures made by ImageMagick and
// cjpeg), atlases, sprites made from textures with their packing facts, and the sprite
// renderer's tint at its next draw.
#include "bindings/BindingTestEnvironment.h"
#include "bindings/Graphics/TextureScriptsTestUtility.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tests/Framework/RunTool.h"

// Inside the helpers' namespace: the test programs compile several test files as one unit.
namespace TextureScripts
{
namespace
{
const char kNotReadable[] = "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.";
const char kInvalidParameters[] = "KorvaEngine.KorvaException(Failed to create texture because of invalid parameters.)";

// Builds the text a script prints for this exception: the type, then the message in parentheses
// with the texture's name in place of %s.
std::string NotReadableRaised(const char* name)
{
    return "KorvaEngine.KorvaException(" + Format(kNotReadable, name) + ")";
}

MonoArray* ByteArray(const std::string& bytes)
{
    // Sized by the string's length, so picture data with zero bytes in it is copied whole. The
    // array is not pinned; its address is taken right at the copy, with no managed allocation in
    // between.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
    memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
    return array;
}

// RGBA, the picture's top row first, through libpng's own decoder.
struct DecodedPng
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Uses libpng's simplified interface: the first call reads the header, the second decodes into
// out. On false the contents of out must not be used, since the sizes may be set without pixels.
bool DecodePng(const void* bytes, size_t size, DecodedPng& out)
{
    png_image image;
    // libpng requires a zeroed structure with its version filled in before the header is read.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return false;
    // The format has to be set before PNG_IMAGE_SIZE, which works the byte count out of it. A
    // picture without alpha decodes to alpha 255, so pictures of 3 and 4 channels can be compared
    // in the same way.
    image.format = PNG_FORMAT_RGBA;
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// The texture's level 0 as 8-bit colours, its bottom row first.
std::vector<ColorRGBA32> Pixels32(const Texture2D& texture)
{
    std::vector<ColorRGBA32> pixels((size_t)texture.GetDataWidth() * texture.GetDataHeight());
    // A failed read is recorded against the running test, and the helper still returns its vector.
    EXPECT_TRUE(texture.GetPixels32(0, pixels.data(), (int)pixels.size()));
    return pixels;
}

// The largest channel difference between a texture and a picture of its size; the bottom row in
// memory is the picture's last.
int LargestDifference(const Texture2D& texture, const DecodedPng& picture)
{
    // Zero means equal in every channel of every pixel. The indexes come from the picture's size
    // alone, so the texture must have that same size.
    int worst = 0;
    const std::vector<ColorRGBA32> pixels = Pixels32(texture);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            // Turns the rows over: for a picture 46 high, its row 0 is compared with texture row
            // 45.
            const ColorRGBA32& got = pixels[(size_t)(picture.height - 1 - y) * picture.width + x];
            const uint8_t* expected = &picture.rgba[((size_t)y * picture.width + x) * 4];
            // Held as ints so that the subtraction below can go negative before abs.
            const int channels[4] = { got.r, got.g, got.b, got.a };
            for (int c = 0; c < 4; ++c)
            {
                const int difference = std::abs(channels[c] - expected[c]);
                worst = std::max(worst, difference);
            }
        }
    return worst;
}

// A dynamic buffer of plain memory that keeps the vertices of the last chunk.
class KeptChunkVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode, void** outVertices, void** outIndices) override
    {
        // The storage is sized from the channel mask's stride and zeroed, so bytes the renderer
        // leaves out read as 0. The pointers handed out hold until the next GetChunk, which may
        // reallocate.
        vertices.assign((size_t)maxVertices * VBO::GetDefaultVertexStride(channelMask), 0);
        indices.assign(maxIndices, 0);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // Does nothing, so that the vertices are still there for a test to read after the draw.
    void ReleaseChunk(unsigned int, unsigned int) override {}
    void DrawChunk(const ChannelAssigns&) override { ++draws; }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int draws = 0;
};

// Gives the renderer the keeping buffer as its dynamic buffer, so sprite vertices end up in memory
// the test can inspect through device.chunks.
class SpriteChunkDevice : public TextureRecordingDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    KeptChunkVBO chunks;
};

// Puts the recording device and fixed capabilities in the place of the process-wide ones for the
// length of a test. Both are shared with the other tests of the program, so TearDown restores what
// SetUp saved.
class TextureBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, Image());
        // Null when no device was set; TearDown hands the same pointer back either way.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        GraphicsCaps& caps = GetGraphicsCaps();
        // Saved before the lines below overwrite them, and in the order of the m_SavedCaps fields.
        m_SavedCaps = { caps.npot, caps.hasS3TCCompression, caps.needsToSwizzleVertexColors };
        // Fixed values make the results independent of the machine. With swizzling off, vertex
        // colours keep the order red, green, blue, alpha that the tint test reads.
        caps.npot = 2;
        caps.hasS3TCCompression = true;
        caps.needsToSwizzleVertexColors = false;
        SetGfxDevice(&device);
        m_Made = std::make_unique<MadeObjectsGuard>();
    }

    void TearDown() override
    {
        // The test's objects go while the recording device is still the current one, so that
        // textures made on it are not released on the device that was there before.
        m_Made.reset();
        SetGfxDevice(m_PreviousDevice);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npot = m_SavedCaps.npot;
        caps.hasS3TCCompression = m_SavedCaps.s3tc;
        caps.needsToSwizzleVertexColors = m_SavedCaps.swizzle;
    }

    // A readable ARGB32 texture, transparent but for an opaque disc in its middle.
    Texture2D* DiscTexture(int size, const char* name)
    {
        // Built natively in the order an object needs: produced, reset, given its size and format,
        // then filled. AwakeFromLoad comes last, when size and pixels are in place.
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        texture->Reset();
        texture->SetName(name);
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatARGB32, 0, 1));
        std::vector<ColorRGBA32> pixels((size_t)size * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Distances are measured from pixel centres, hence the 0.5, and compared squared,
                // so size * size / 9 means a radius of a third of the size. For size 64 the limit
                // is 455.1: pixel (31, 31) has 0.5 and is opaque, the corner (0, 0) has 1984.5 and
                // is transparent.
                const float dx = x + 0.5f - size * 0.5f, dy = y + 0.5f - size * 0.5f;
                pixels[(size_t)y * size + x] = dx * dx + dy * dy < size * size / 9.0f ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
            }
        texture->SetPixels32(0, pixels.data(), (int)pixels.size());
        texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        return texture;
    }

    // The value parameters are copies whose addresses go to the script. A meshType of 0 asks for a
    // full rectangle and 1 for a tight mesh.
    MonoObject* CreateSprite(Texture2D* texture, Rectf rect, Vector2f pivot, float pixelsToUnits, int meshType)
    {
        return Call("SpriteCases", "Create", { Scripting::ScriptingWrapperFor(texture), &rect, &pivot, &pixelsToUnits, &meshType });
    }

    SpriteChunkDevice device;

private:
    struct { int npot; bool s3tc; bool swizzle; } m_SavedCaps {};
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<MadeObjectsGuard> m_Made;
};
}

TEST_F(TextureBindings, InvalidParametersAreLoggedRaisedAndLeaveNoTextureBehind)
{
    // Counted before the script runs, so that objects made by other tests cancel out in the
    // comparison at the end.
    const int before[] = { CountObjects(kTexture2DClassID), CountObjects(kCubemapClassID), CountObjects(kTexture3DClassID) };
    LogRecorder log;
    // Five refused creations are followed by three that work. The 8 x 4 texture has 4 levels: 8 x
    // 4, 4 x 2, 2 x 1 and 1 x 1. Level 1 of the 8 x 4 x 2 volume is 4 x 2 x 1, which gives its 8
    // pixels.
    EXPECT_EQ(std::string("volume3000=") + kInvalidParameters + ";cube100=" + kInvalidParameters + ";wide10001=" + kInvalidParameters
            + ";unknownFormat=" + kInvalidParameters + ";compressedVolume=" + kInvalidParameters
            + ";plain=8x4 ARGB32 mips 4;cube=16x16 RGB24;volume=8x4x2 ARGB32, level 1 of 8",
        CallText("TextureCases", "Creation"));
    // Each initialiser's reason comes first; the failed textures were destroyed again.
    EXPECT_EQ((std::vector<std::string> { "Texture3D has non-power of two size", "Texture has non-power of two size", "Texture has out of range width / height",
                  "TextureFormat is invalid!", "Invalid texture format for Texture3D" }),
        Errors(log));
    // The three valid textures are counted too, so equal numbers also need the script to have
    // destroyed those.
    const int after[] = { CountObjects(kTexture2DClassID), CountObjects(kCubemapClassID), CountObjects(kTexture3DClassID) };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i], after[i]) << "class " << i;
}

TEST_F(TextureBindings, PixelMembersOfAnUnreadableTextureRaiseNamingIt)
{
    LogRecorder log;
    const std::string raised = NotReadableRaised("Locked");
    std::string expected = "before=(0.804,0.804,0.804,0.804)";
    // The script tries the members in this order and prints one result per member, so the list has
    // to follow it. A member added to the script needs its name at the same place here.
    for (const char* member : { "GetPixel", "SetPixel", "GetPixelBilinear", "GetPixels", "SetPixels", "GetPixels32", "SetPixels32", "LoadRawTextureData", "Apply", "ResizeWH", "ReadPixels", "EncodeToPNG" })
        expected += std::string(";") + member + "=" + raised;
    // Resize and Compress log instead and change nothing.
    expected += ";Resize=false;Compress=no exception;size=4x4";
    // Cubemaps follow the same rule, and the message carries the cubemap's own name.
    expected += ";cubeGetPixel=" + NotReadableRaised("LockedCube") + ";cubeSetPixels=" + NotReadableRaised("LockedCube");
    EXPECT_EQ(expected, CallText("TextureCases", "NotReadable"));
    // The raising members add no log lines; the two errors come from Resize and Compress.
    EXPECT_EQ((std::vector<std::string> { "Texture is not readable.", "Texture 'Locked' is not readable, Compress will not work. You can make the texture readable in the Texture Import Settings." }),
        Errors(log));
}

TEST_F(TextureBindings, PixelsFollowTheWrapModeAndBadBlocksChangeNothing)
{
    LogRecorder log;
    // Name and result of the script's steps, in the order it prints them. Results are shown to
    // three decimals: the 8-bit colour (50, 20, 30, 255) of "pixels32" is read again by "pixel5"
    // as 50 / 255 = 0.196, 20 / 255 = 0.078, 30 / 255 = 0.118 and 1.
    const std::vector<std::pair<std::string, std::string>> expected = {
        // Column 3 when the coordinate wraps, column 0 when it is clamped; the colours were
        // written as 8 bits, so 0.75 reads back as 191 / 255.
        { "repeat", "(0.749,0,0,1)" },
        { "clamp", "(0,0,0,1)" },
        { "clampedAbove", "(0.251,0.749,0,1)" },
        { "afterThreeColours", "(0.251,0.251,0,1)" },
        { "outside", "[(0,0,0,0),(0,0,0,0)]" },
        { "tooLarge", "null" },
        // Written colours are clamped and rounded to 8 bits.
        { "block", "[(1,0,0.502,1),(1,1,1,1)]" },
        { "afterFifteen", "(0.251,0.251,0,1)" },
        { "pixels32", "(50,20,30,255)" },
        { "pixel5", "(0.196,0.078,0.118,1)" },
        // Sampled without a half-pixel offset: u = 0.25 lies halfway between the two pixels.
        { "bilinear", "(0.5,0.5,0.5,1)" },
        { "level2", "1024" },
        { "level10", "[(0,0,0,0)]" },
        { "mipmaps", "9" },
        { "shortRaw", "KorvaEngine.KorvaException(LoadRawTextureData: not enough data provided (will result in overread).)" },
        // ARGB32 bytes: alpha, red, green, blue.
        { "raw", "(0.125,0,0.502,1)" },
        { "resizeCompressed", "false" },
        { "resize", "true" },
        { "resized", "8x2 ARGB32 mips 1" },
    };
    std::string text;
    // The first entry gets no separator, which matches how the script joins its parts.
    for (const auto& row : expected)
        text += (text.empty() ? "" : ";") + row.first + "=" + row.second;
    EXPECT_EQ(text, CallText("TextureCases", "Pixels"));
    // The too-large block and the short 8-bit array log nothing.
    EXPECT_EQ((std::vector<std::string> { "Array size must be at least width*height", "Texture rectangle is out of bounds (3 + 2 > 4)", "Invalid mip level",
                  "Can't resize to a compressed texture format" }),
        Errors(log));
}

TEST_F(TextureBindings, SamplerAndGlobalSettingsReadBackWhatWasSet)
{
    // The texel size is one over the texture's size, so (0.25, 0.5) belongs to a texture 4 wide
    // and 2 high.
    EXPECT_EQ("sampler=Trilinear 5 Clamp -0.5;texelSize=(0.25,0.5);masterTextureLimit=1;anisotropicFiltering=ForceEnable", CallText("TextureCases", "Settings"));
    // The limit is shared by the whole process. The script has to put it back, or later tests
    // would run with a limit of 1.
    EXPECT_EQ(0, Texture::GetMasterTextureLimit());
}

TEST_F(TextureBindings, PicturesLoadAndEncodeToThePixelsLibpngDecodes)
{
    // mkdtemp writes the unique ending over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/TextureBindings-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    // ImageMagick's rose as the reference (a PNG without gamma, which libpng decodes as stored)
    // and as the JPEG cjpeg makes of it.
    ASSERT_EQ(0, RunTool({ "convert", "rose:", folder + "/rose.ppm" })) << "ImageMagick's convert is needed";
    ASSERT_EQ(0, RunTool({ "convert", "rose:", "-define", "png:exclude-chunks=all", "PNG24:" + folder + "/rose.png" }));
    // JPEG loses detail even at quality 95, so the loaded picture cannot be held against the
    // original rose. It is held against djpeg's decoding of this same file, where a difference of
    // 0 can be asked for.
    ASSERT_EQ(0, RunTool({ "cjpeg", "-quality", "95", "-outfile", folder + "/rose.jpg", folder + "/rose.ppm" })) << "cjpeg is needed";
    // What libjpeg's own djpeg decodes from that JPEG, as a PNG.
    ASSERT_EQ(0, RunTool({ "djpeg", "-outfile", folder + "/rose-jpeg.ppm", folder + "/rose.jpg" })) << "djpeg is needed";
    ASSERT_EQ(0, RunTool({ "convert", folder + "/rose-jpeg.ppm", "-define", "png:exclude-chunks=all", "PNG24:" + folder + "/rose-jpeg.png" }));
    std::string rosePng, roseJpg, roseJpegDecoded, pngTest;
    ASSERT_TRUE(ReadStringFromFile(&rosePng, folder + "/rose.png"));
    ASSERT_TRUE(ReadStringFromFile(&roseJpg, folder + "/rose.jpg"));
    ASSERT_TRUE(ReadStringFromFile(&roseJpegDecoded, folder + "/rose-jpeg.png"));
    ASSERT_TRUE(ReadStringFromFile(&pngTest, "/usr/share/doc/libpng-dev/examples/pngtest.png")) << "libpng-dev's pngtest.png is needed";
    // The pictures are in memory by now, so the folder can go before the cases run.
    DeleteFileOrDirectory(folder);
    DecodedPng rose, roseFromJpeg;
    ASSERT_TRUE(DecodePng(rosePng.data(), rosePng.size(), rose));
    ASSERT_TRUE(DecodePng(roseJpegDecoded.data(), roseJpegDecoded.size(), roseFromJpeg));

    // The bytes are held by reference, so the strings above must outlive the table. A PNG is
    // expected to load as ARGB32 even when it has no alpha, as the rose shows, and a JPEG as
    // RGB24.
    const struct
    {
        const char* name;
        const std::string& bytes;
        int width, height;
        TextureFormat format;
        // The pixels the picture must load to, null for a picture that is only checked for size.
        const DecodedPng* reference;
    } cases[] = {
        { "PNG", rosePng, 70, 46, kTexFormatARGB32, &rose },
        { "libpng's test PNG", pngTest, 91, 69, kTexFormatARGB32, nullptr },
        { "JPEG", roseJpg, 70, 46, kTexFormatRGB24, &roseFromJpeg },
    };
    for (const auto& row : cases)
    {
        // The texture starts as 2 x 2 ARGB32, a size no case has, so matching sizes can come just
        // from the picture. The JPEG row also shows that the format is replaced.
        int two = 2, format = kTexFormatARGB32;
        MonoBoolean mipmap = 0;
        MonoObject* texture = Call("TextureCases", "NewTexture", { &two, &two, &format, &mipmap });
        LogRecorder log;
        EXPECT_TRUE(Unboxed<MonoBoolean>(Call("TextureCases", "LoadImage", { texture, ByteArray(row.bytes) }))) << row.name;
        EXPECT_TRUE(Errors(log).empty()) << row.name;
        Texture2D* loaded = EngineObject<Texture2D>(texture);
        ASSERT_NE(nullptr, loaded) << row.name;
        EXPECT_EQ(row.width, loaded->GetDataWidth()) << row.name;
        EXPECT_EQ(row.height, loaded->GetDataHeight()) << row.name;
        EXPECT_EQ(row.format, loaded->GetTextureFormat()) << row.name;
        // The test PNG has no reference pixels; its contents are covered by the encoding round
        // trip below.
        if (row.reference != nullptr)
        {
            EXPECT_EQ(0, LargestDifference(*loaded, *row.reference)) << row.name;
        }

        // The script's byte array arrives as a plain object pointer, hence the cast. A null result
        // stops the test before its address is taken.
        MonoArray* encoded = reinterpret_cast<MonoArray*>(Call("TextureCases", "EncodeToPNG", { texture }));
        ASSERT_NE(nullptr, encoded) << row.name;
        DecodedPng decoded;
        // The array's memory is read in place. Decoding allocates native memory only, so nothing
        // here gives the collector a reason to move the array.
        ASSERT_TRUE(DecodePng(mono_array_addr_with_size(encoded, 1, 0), mono_array_length(encoded), decoded)) << row.name;
        ASSERT_EQ(row.width, decoded.width) << row.name;
        ASSERT_EQ(row.height, decoded.height) << row.name;
        // Compares with the loaded texture and not with the source picture, so this step tests the
        // encoder by itself. For the RGB24 row both sides must supply an alpha of 255.
        EXPECT_EQ(0, LargestDifference(*loaded, decoded)) << row.name << ": the encoded picture holds the texture's pixels";
    }
}

// The log line says what the bytes are: no picture, or a picture the loaders refuse and why.
TEST_F(TextureBindings, BytesThatLoadToNoPictureGiveTheErrorPictureFalseAndTheReason)
{
    char pattern[] = "/tmp/TextureBindings-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    // A CMYK JPEG has 4 colour components, which the loader refuses, although the bytes are a
    // valid picture.
    ASSERT_EQ(0, RunTool({ "convert", "rose:", "-colorspace", "CMYK", folder + "/cmyk.jpg" })) << "ImageMagick's convert is needed";
    // One pixel over the limit of 10000, and just 2 high to keep the file small.
    ASSERT_EQ(0, RunTool({ "convert", "-size", "10001x2", "xc:white", folder + "/wide.png" }));
    std::string cmyk, wide;
    ASSERT_TRUE(ReadStringFromFile(&cmyk, folder + "/cmyk.jpg"));
    ASSERT_TRUE(ReadStringFromFile(&wide, folder + "/wide.png"));
    DeleteFileOrDirectory(folder);

    const std::string kErrorPicture = "; it now holds the 8 x 8 error picture";
    const struct
    {
        const char* name;
        std::string bytes;
        // The expected lines in order. The wide PNG gives two, first the texture's own refusal of
        // the size and then the explanation from LoadImage. The text case is 24 characters long,
        // the number its message quotes.
        std::vector<std::string> errors;
    } cases[] = {
        { "bytes of text", "neither a PNG nor a JPEG", { "LoadImage: the 24 bytes given to texture 'Target' are neither a JPEG nor a PNG picture" + kErrorPicture } },
        { "a CMYK JPEG", cmyk,
            { "LoadImage: the " + std::to_string(cmyk.size()) + " bytes given to texture 'Target' are a JPEG picture of 4 colour components, where only grey (1) and colour (3) ones load"
                + kErrorPicture } },
        { "a PNG 10001 pixels wide", wide,
            { "Texture has out of range width / height",
                "LoadImage: the " + std::to_string(wide.size()) + " bytes given to texture 'Target' are a 10001 x 2 PNG picture, with a side over the 10000 pixels a texture may have"
                    + kErrorPicture } },
    };
    for (const auto& row : cases)
    {
        // Starts as a 4 x 4 ARGB32 texture with mip levels, so the size, the format and the
        // missing levels checked below must all come from the error picture.
        int side = 4, format = kTexFormatARGB32;
        MonoBoolean mipmap = 1;
        MonoObject* texture = Call("TextureCases", "NewTexture", { &side, &side, &format, &mipmap });
        Texture2D* target = EngineObject<Texture2D>(texture);
        ASSERT_NE(nullptr, target) << row.name;
        target->SetName("Target");
        LogRecorder log;
        EXPECT_FALSE(Unboxed<MonoBoolean>(Call("TextureCases", "LoadImage", { texture, ByteArray(row.bytes) }))) << row.name;
        EXPECT_EQ(row.errors, Errors(log)) << row.name;
        // The last entry is the line from LoadImage itself, and it must point at the texture it
        // was called on.
        EXPECT_EQ(target->GetInstanceID(), log.Entries().back().instanceID) << row.name;
        ASSERT_EQ(8, target->GetDataWidth()) << row.name;
        ASSERT_EQ(8, target->GetDataHeight()) << row.name;
        EXPECT_EQ(kTexFormatRGB24, target->GetTextureFormat()) << row.name;
        EXPECT_FALSE(target->HasMipMap()) << row.name;
        // A red question mark on white; its first row in memory is "...RR...".
        const std::vector<ColorRGBA32> pixels = Pixels32(*target);
        // Rows are 8 wide, so indexes 0 to 7 are the first row: 3 and 4 fall on the two red
        // pixels, 0 and 5 on white ones. The size assertions above keep these indexes in range.
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), pixels[0]) << row.name;
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), pixels[3]) << row.name;
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), pixels[4]) << row.name;
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), pixels[5]) << row.name;
    }
}

TEST_F(TextureBindings, AtlasesPackATextureGivenTwiceOnceAndLeaveUnreadableOnesOut)
{
    LogRecorder log;
    // The result has one rectangle per entry given, so a script can match them by index. A texture
    // given twice gets the same rectangle both times, an unreadable or null one gets an empty
    // rectangle, and an empty list gives an empty result. Of these, the unreadable texture alone
    // is logged.
    EXPECT_EQ("count=5;sameTwice=true;unreadable=(0,0,0,0);null=(0,0,0,0);red=(1,0,0,1);green=(0,1,0,1);greenShape=2x1;none=[]", CallText("TextureCases", "Pack"));
    EXPECT_EQ((std::vector<std::string> { "Texture atlas needs textures to have Readable flag set!" }), Errors(log));
}

TEST_F(TextureBindings, DeviceTexturesTheDeviceDoesNotKnowAreNotWrapped)
{
    // The recording device has no graphics API: it knows no texture names.
    LogRecorder log;
    int side = 4;
    // An arbitrary number that the device has not handed out as a texture name.
    int64_t bogus = 12345;
    MonoObject* texture = Call("TextureCases", "External", { &side, &side, &bogus });
    Texture2D* external = EngineObject<Texture2D>(texture);
    ASSERT_NE(nullptr, external);
    // Creation does not fail on an unknown name: the script still gets a usable texture, backed by
    // its own pixels and a device texture of its own.
    EXPECT_NE(nullptr, external->GetRawImageData()) << "the texture keeps pixels of its own";
    EXPECT_NE(12345, TextureIdMap::QueryNativeTexture(external->GetTextureID()));
    // Remembered before the second call, so that the refused update can be shown to leave the
    // mapping as it was.
    const intptr_t native = TextureIdMap::QueryNativeTexture(external->GetTextureID());
    int64_t other = 777;
    Call("TextureCases", "UpdateExternal", { texture, &other });
    EXPECT_EQ(native, TextureIdMap::QueryNativeTexture(external->GetTextureID()));
    EXPECT_EQ((std::vector<std::string> { "Texture2D.CreateExternalTexture: 12345 is not a texture of the graphics device; the texture gets pixels of its own",
                  "Texture2D.UpdateExternalTexture: 777 is not a texture of the graphics device; the texture keeps its device texture" }),
        Errors(log));
}

TEST_F(TextureBindings, MembersCalledOffTheMainThreadRaiseNamingThemselves)
{
    // The objects are made here on the main thread and passed in, so the calls under test are the
    // ones the script makes from its other thread.
    Texture2D* texture = DiscTexture(32, "Disc");
    MonoObject* sprite = CreateSprite(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100, 0);
    int side = 16, depth = 0;
    MonoObject* renderTexture = Call("RenderTextureCases", "NewRenderTexture", { &side, &side, &depth });
    LogRecorder log;
    // The label the script prints, then the name the exception must give. For properties that is
    // the accessor, so reading filterMode is reported as get_filterMode and writing depth as
    // set_depth.
    const std::pair<const char*, const char*> members[] = {
        { "masterTextureLimit", "get_masterTextureLimit" }, { "filterMode", "get_filterMode" }, { "GetPixel", "GetPixel" }, { "depth", "set_depth" }, { "rect", "get_rect" },
    };
    std::string expected;
    for (const auto& member : members)
        expected += std::string(expected.empty() ? "" : ";") + member.first + "=System.ArgumentException(" + member.second + " can only be called from the main thread.)";
    EXPECT_EQ(expected, CallText("TextureCases", "OffMainThread", { Scripting::ScriptingWrapperFor(texture), renderTexture, sprite }));
    // The five refusals are logged as well as raised.
    EXPECT_EQ(5u, Errors(log).size());
}

TEST_F(TextureBindings, SpritesMadeFromATextureGetTheirMeshBoundsAndRect)
{
    Texture2D* texture = DiscTexture(128, "Disc");
    // A 100 x 50 rectangle at 100 pixels per unit is 1 x 0.5 units, so the extents are 0.5 and
    // 0.25. The bounds' centre is given relative to the pivot: (0.5, 0.25) with the pivot in the
    // bottom-left corner, zero with a centred one.
    EXPECT_EQ("bounds=(0.5,0.25,0)+-(0.5,0.25,0.1);rect=(0,0,100,50);texture=true;centred=(0,0,0)+-(1,0.5,0.1)",
        CallText("SpriteCases", "Geometry", { Scripting::ScriptingWrapperFor(texture) }));

    // A tight mesh is traced only for a rect of at least 32 pixels each way; the disc leaves the
    // corners of the whole 64 x 64 texture transparent.
    Texture2D* small = DiscTexture(64, "Small disc");
    // The first row is tight but below the 32-pixel limit, the last is large enough but asks for a
    // full rectangle; so just the middle row may be traced.
    const struct { const char* name; Rectf rect; int meshType; bool traced; } cases[] = {
        { "16 x 16, tight", Rectf(24, 24, 16, 16), 1, false },
        { "64 x 64, tight", Rectf(0, 0, 64, 64), 1, true },
        { "64 x 64, full rect", Rectf(0, 0, 64, 64), 0, false },
    };
    for (const auto& row : cases)
    {
        Sprite* sprite = EngineObject<Sprite>(CreateSprite(small, row.rect, Vector2f(0.5f, 0.5f), 100, row.meshType));
        ASSERT_NE(nullptr, sprite) << row.name;
        const SpriteRenderData& data = sprite->GetRenderData(false);
        // An untraced sprite is a plain quad of 4 vertices. Tracing also shrinks the texture
        // rectangle to the opaque part, so the next check must flip together with this one.
        EXPECT_EQ(row.traced, data.vertices.size() != 4) << row.name;
        EXPECT_EQ(row.traced, !(data.textureRect == row.rect)) << row.name;
        EXPECT_EQ(small->GetInstanceID(), data.texture.GetInstanceID()) << row.name;
    }
}

TEST_F(TextureBindings, RefusedSpritesGiveNullAndLeaveNoSpriteBehind)
{
    Texture2D* texture = DiscTexture(64, "Disc");
    // Counted after the texture exists and before the script runs, so a sprite left over from a
    // refusal would show in the second count.
    const int before = CountObjects(kSpriteClassID);
    LogRecorder log;
    // "outside" fails because 40 + 32 = 72 is more than the width of 64. A destroyed texture still
    // reaches the sprite's set-up and is logged there, which sets it apart from the null one.
    EXPECT_EQ("noTexture=null;outside=null;zeroScale=null;destroyedTexture=null", CallText("SpriteCases", "Refusals", { Scripting::ScriptingWrapperFor(texture) }));
    EXPECT_EQ(before, CountObjects(kSpriteClassID));
    // A null texture makes no sprite at all, so it logs nothing.
    EXPECT_EQ((std::vector<std::string> { "The sprite rect (40, 0, 32, 32) is not inside texture 'Disc' of 64 x 64 pixels; the sprite is not set up",
                  "A sprite needs a positive pixels-to-units ratio, not 0; the sprite is not set up", "A sprite needs a texture; the sprite is not set up" }),
        Errors(log));
}

TEST_F(TextureBindings, PackingFactsAreThoseOfTheStoredBits)
{
    Texture2D* texture = DiscTexture(64, "Disc");
    const std::string notPacked = "KorvaEngine.KorvaException(Sprite is not packed.)";
    // Bit 0 means packed, bit 1 rectangle packing, and the bits from 2 upwards hold the rotation.
    // 1 | 2 | (3 << 2) = 15 is packed, rectangular, rotation 3 (Rotate180); 1 | (15 << 2) = 61 has
    // bit 1 clear, so it is tight, with rotation 15 (Any).
    const struct { const char* name; uint32_t settings; std::string expected; } cases[] = {
        { "not packed", 0, "packed=false;mode=" + notPacked + ";rotation=" + notPacked + ";textureRect=(8,4,16,8);offset=(2,1)" },
        { "rectangle packed, turned half way", 1 | 2 | (3 << 2), "packed=true;mode=Rectangle;rotation=Rotate180;textureRect=(8,4,16,8);offset=(2,1)" },
        { "tightly packed", 1 | (15 << 2), "packed=true;mode=Tight;rotation=Any;textureRect=KorvaEngine.KorvaException(Sprite is not rectangle-packed. TextureRect is invalid.)"
                                           ";offset=KorvaEngine.KorvaException(Sprite is not rectangle-packed. TextureRectOffset is invalid.)" },
    };
    for (const auto& row : cases)
    {
        MonoObject* wrapper = CreateSprite(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100, 0);
        Sprite* sprite = EngineObject<Sprite>(wrapper);
        ASSERT_NE(nullptr, sprite) << row.name;
        // A copy of the render data is changed and then stored with SetRenderData, so packed
        // states can be tested without packing an atlas. The edits have no effect on the sprite
        // before that call.
        SpriteRenderData data = sprite->GetRenderDataForPlayMode();
        data.settingsRaw = row.settings;
        // Differs from the sprite's own 32 x 32 rectangle, so the script can print these numbers
        // only by reading the stored data. The unpacked row still returns them; the tight one
        // raises.
        data.textureRect = Rectf(8, 4, 16, 8);
        data.textureRectOffset = Vector2f(2, 1);
        sprite->SetRenderData(data);
        EXPECT_EQ(row.expected, CallText("SpriteCases", "Packing", { wrapper })) << row.name;
    }
}

TEST_F(TextureBindings, TheTintTakesEffectAtTheRenderersNextDraw)
{
    Texture2D* texture = DiscTexture(32, "Disc");
    MonoObject* sprite = CreateSprite(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100, 0);
    MonoObject* wrapper = Call("SpriteCases", "NewRenderer");
    SpriteRenderer* renderer = EngineObject<SpriteRenderer>(wrapper);
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ("initial=null;initialColor=(1,1,1,1);set=true;color=(1,0,0,0.5);cleared=null", CallText("SpriteCases", "Renderer", { wrapper, sprite }));
    // The script call above ends with the sprite cleared, so it has to be set again or there would
    // be nothing to draw.
    Call("SpriteCases", "SetSprite", { wrapper, sprite });

    // The three channels fix the vertex layout: 12 bytes of position, 4 of colour, 8 of texture
    // coordinate, 24 together. The colour therefore starts at byte 12, the offset used below.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // Each vertex holds its position, then the tint's four bytes.
    const struct { ColorRGBAf tint; uint8_t expected[4]; } draws[] = {
        { ColorRGBAf(0, 1, 0, 1), { 0, 255, 0, 255 } },
        { ColorRGBAf(0, 0, 1, 0.5f), { 0, 0, 255, 128 } },
    };
    for (const auto& draw : draws)
    {
        ColorRGBAf tint = draw.tint;
        // Nothing but the tint changes between the two draws, so the second round fails if the
        // renderer keeps the colour of the first. An alpha of 0.5 is 127.5 in bytes and is
        // expected as 128.
        Call("SpriteCases", "Tint", { wrapper, &tint });
        renderer->Render(0, channels);
        // A full-rectangle sprite has 4 vertices, so the chunk holds 4 * 24 = 96 bytes. Asserted,
        // because the loops below index into it.
        ASSERT_EQ(4u * 24u, device.chunks.vertices.size());
        for (int vertex = 0; vertex < 4; ++vertex)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(draw.expected[c], device.chunks.vertices[vertex * 24 + 12 + c]) << "vertex " << vertex << ", channel " << c;
    }
    // One chunk drawn per Render call.
    EXPECT_EQ(2, device.chunks.draws);

    // A destroyed sprite is stored by its instance ID and reads back as null.
    MonoObject* doomed = CreateSprite(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 100, 0);
    // The ID is read while the sprite still exists, since the script destroys it in the next call.
    const int doomedID = Scripting::GetInstanceIDFromScriptingWrapper(doomed);
    EXPECT_EQ("null", CallText("SpriteCases", "DestroyedSprite", { wrapper, doomed }));
    EXPECT_EQ(doomedID, renderer->GetSprite().GetInstanceID());
}
}
