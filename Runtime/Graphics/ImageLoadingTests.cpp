// Tests of PNG and JPEG loading and PNG encoding. Test pictures are made by ImageMagick (from
// its built-in pictures) and cjpeg in a temporary folder; pngtopnm and djpeg are the reference
// decoders the loaded textures are compared with, and pngfix checks the PNG files we write.
#include "Runtime/Graphics/TextureTestFixture.h"

#include <cstdio>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Runtime/File/File.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Framework/ProcessResources.h"
#include "Tests/Framework/RunTool.h"

using SerializeTest::LogCapture;

namespace
{
// Checks the picture loader and the PNG encoder against independent command-line tools. A test
// typically makes a file in the fixture's temporary folder, reads it back as bytes, loads it into
// a texture and compares the pixels with what a reference decoder wrote as a Netpbm file.
// Reference and ParseNetpbm produce that second opinion, and ExpectMatchesReference undoes the
// vertical flip between the two. Damaged and oversized inputs are partly built by hand from chunks
// and markers, and are expected to end in the error picture that ExpectErrorImage recognises. The
// fixture must have created its folder and rose.ppm before a test builds any path.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so an external tool started
// afterwards sees the whole file.
void WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream file(path, std::ios::binary);
    file.write((const char*)data, (std::streamsize)size);
}

// A binary PBM/PGM/PPM picture: channels per pixel, samples scaled to 8 bits, rows top first.
struct Netpbm
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;

    // Samples are interleaved by pixel. In a colour picture 70 wide, x = 2, y = 1 starts at (70 +
    // 2) * 3 = 216. There is no range check, so the caller keeps all three arguments within the
    // picture.
    uint8_t At(int x, int y, int channel) const { return samples[((size_t)y * width + x) * channels + channel]; }
};

bool ParseNetpbm(const std::vector<uint8_t>& bytes, Netpbm& picture)
{
    size_t at = 0;
    // Returns the next header word, skipping blanks before it and '#' comments up to the line's
    // end. It stops on the blank that ends the word without consuming it, which is why exactly one
    // byte is stepped over before the samples: binary samples may themselves look like blanks.
    auto token = [&]() {
        std::string text;
        while (at < bytes.size())
        {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else if (isspace(bytes[at]))
            {
                if (!text.empty())
                    break;
                ++at;
            }
            else
                text += (char)bytes[at++];
        }
        return text;
    };
    const std::string magic = token();
    if (magic != "P4" && magic != "P5" && magic != "P6")
        return false;
    // Only P6 carries colour; P4 and P5 have one sample per pixel, which callers repeat for red,
    // green and blue.
    picture.channels = magic == "P6" ? 3 : 1;
    picture.width = std::stoi(token());
    picture.height = std::stoi(token());
    if (magic == "P4")
    {
        // A bitmap (an all-opaque alpha channel): rows of whole bytes, a set bit is black.
        ++at;
        // Rows are padded to whole bytes: a width of 70 takes (70 + 7) / 8 = 9 bytes, of which the
        // last holds 6 used bits.
        const size_t rowBytes = ((size_t)picture.width + 7) / 8;
        if (bytes.size() < at + rowBytes * picture.height)
            return false;
        picture.samples.resize((size_t)picture.width * picture.height);
        // The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1, shifted
        // right by 7 - 2 = 5.
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.samples[(size_t)y * picture.width + x] = ((bytes[at + y * rowBytes + x / 8] >> (7 - x % 8)) & 1) != 0 ? 0 : 255;
        return true;
    }
    const int maxValue = std::stoi(token());
    ++at;
    // Netpbm stores samples in two bytes, high byte first, once the maximum value exceeds 255.
    const int sampleBytes = maxValue > 255 ? 2 : 1;
    const size_t count = (size_t)picture.width * picture.height * picture.channels;
    // A reference file that ended early is refused here, before the loop below would read past its
    // bytes.
    if (bytes.size() < at + count * sampleBytes)
        return false;
    picture.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned value = sampleBytes == 2 ? (bytes[at + 2 * i] << 8 | bytes[at + 2 * i + 1]) : bytes[at + i];
        // Scales to 0..255, and adding half the divisor rounds to nearest. With a maximum of 15, a
        // sample of 7 becomes (1785 + 7) / 15 = 119; with 65535, a sample of 32768 becomes 128.
        picture.samples[i] = (uint8_t)((value * 255 + maxValue / 2) / maxValue);
    }
    return true;
}

bool HasGammaChunk(const std::vector<uint8_t>& png)
{
    // The search length of 4 leaves out the string's terminating zero. The name is looked for
    // anywhere in the bytes, without walking the chunks.
    const char name[] = "gAMA";
    return std::search(png.begin(), png.end(), name, name + 4) != png.end();
}

// Gives each test a folder of its own, holding rose.ppm as the source for the cjpeg cases, and the
// helpers that turn files into reference pixels.
class ImageLoading : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ImageLoading-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        ASSERT_EQ(RunTool({ "convert", "rose:", Path("rose.ppm") }), 0) << "ImageMagick's convert is needed";
    }

    void TearDown() override
    {
        // The folder is removed with everything the test made in it, before the base fixture is
        // torn down.
        DeleteFileOrDirectory(m_Folder);
        TextureTest::TearDown();
    }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // The picture through the reference decoder: colour (or grey) and alpha, top row first.
    bool Reference(const std::string& file, bool isPng, Netpbm& colour, Netpbm& alpha)
    {
        const std::string colourPath = file + ".ref";
        const std::string alphaPath = file + ".alpha";
        if (isPng)
        {
            std::vector<std::string> command = { "pngtopnm" };
            // The loader corrects a gAMA chunk for a screen gamma of 2.0, so the reference has to
            // be asked for the same correction; for a file without the chunk neither side
            // corrects.
            if (HasGammaChunk(ReadBytes(file)))
                command.insert(command.end(), { "-gamma", "2.0" });
            command.push_back(file);
            // Colour and alpha come from two runs, because pngtopnm writes either the picture or
            // its alpha channel. Gamma applies to colour only, so the alpha run goes without that
            // option.
            if (RunTool(command, colourPath) != 0 || RunTool({ "pngtopnm", "-alpha", file }, alphaPath) != 0)
                return false;
            return ParseNetpbm(ReadBytes(colourPath), colour) && ParseNetpbm(ReadBytes(alphaPath), alpha);
        }
        // djpeg ends with status 2 after warnings (a picture cut short).
        const int status = RunTool({ "djpeg", "-pnm", file }, colourPath);
        if (status != 0 && status != 2)
            return false;
        // An empty alpha picture, recognised by its width of 0, tells ExpectMatchesReference to
        // expect 255 everywhere.
        alpha = Netpbm();
        return ParseNetpbm(ReadBytes(colourPath), colour);
    }

    // The texture's pixels against the reference's, flipped bottom-up; within tolerance.
    void ExpectMatchesReference(Texture2D& texture, const Netpbm& colour, const Netpbm& alpha, int tolerance, const std::string& what)
    {
        // A size mismatch ends this helper at once, as the indexing below relies on both pictures
        // having the same dimensions. It does not end the calling test.
        ASSERT_EQ(texture.GetDataWidth(), colour.width) << what;
        ASSERT_EQ(texture.GetDataHeight(), colour.height) << what;
        std::vector<ColorRGBA32> pixels((size_t)colour.width * colour.height);
        ASSERT_TRUE(texture.GetPixels32(0, pixels.data(), (int)pixels.size())) << what;
        int worst = 0;
        for (int y = 0; y < colour.height; ++y)
        {
            for (int x = 0; x < colour.width; ++x)
            {
                // The reference is top row first and the texture bottom row first: in a picture 46
                // high, reference row 0 is compared with texture row 45.
                const ColorRGBA32& got = pixels[(size_t)(colour.height - 1 - y) * colour.width + x];
                const int channels[4] = { got.r, got.g, got.b, got.a };
                // A grey reference has a single channel, which all three of the texture's colour
                // channels must equal.
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(channels[c] - colour.At(x, y, colour.channels == 3 ? c : 0)));
                const int expectedAlpha = alpha.width > 0 ? alpha.At(x, y, 0) : 255;
                worst = std::max(worst, std::abs(channels[3] - expectedAlpha));
            }
        }
        // Only the largest difference of any channel is checked, so a wrong picture gives one
        // message and not one per pixel.
        EXPECT_LE(worst, tolerance) << what;
    }

    static void ExpectErrorImage(Texture2D& texture, const char* what)
    {
        ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24) << what;
        ASSERT_EQ(texture.GetDataWidth(), 8) << what;
        ASSERT_EQ(texture.GetDataHeight(), 8) << what;
        // Exact comparison works because the stored bytes 0 and 255 correspond to exactly 0 and 1.
        const ColorRGBAf red(1, 0, 0, 1);
        const ColorRGBAf white(1, 1, 1, 1);
        EXPECT_EQ(texture.GetPixel(0, 3, 0), red) << what;
        EXPECT_EQ(texture.GetPixel(0, 0, 0), white) << what;
        // Red at x = 4 next to white at x = 3 in the same row makes a pattern that is mirrored
        // left to right, or shifted by one column, fail.
        EXPECT_EQ(texture.GetPixel(0, 4, 4), red) << what;
        EXPECT_EQ(texture.GetPixel(0, 3, 4), white) << what;
        EXPECT_EQ(texture.GetPixel(0, 1, 5), red) << what;
        EXPECT_EQ(texture.GetPixel(0, 2, 7), red) << what;
        EXPECT_EQ(texture.GetPixel(0, 1, 7), white) << what;
    }

    // Path of the temporary folder without a trailing slash; Path adds the separator.
    std::string m_Folder;
};
}

// Each row holds a command template, the allowed difference per channel and the format the load
// must choose: ARGB32 for every PNG, even one without alpha, and RGB24 for every JPEG, even a grey
// one. Only the two 16-bit PNG rows allow a difference of 1, since their samples are reduced to 8
// bits by both decoders.
TEST_F(ImageLoading, EveryTestPictureMatchesTheReferenceDecoderFlippedBottomUp)
{
    const struct { const char* name; const char* file; std::vector<std::string> make; int tolerance; TextureFormat format; } cases[] = {
        { "RGBA 64 x 32", "rgba.png", { "convert", "rose:", "-resize", "64x32!", "(", "-size", "64x32", "gradient:", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "PNG32:@" }, 0, kTexFormatARGB32 },
        { "RGB", "rgb.png", { "convert", "rose:", "PNG24:@" }, 0, kTexFormatARGB32 },
        { "palette", "palette.png", { "convert", "rose:", "-define", "png:exclude-chunks=gAMA,cHRM", "-colors", "16", "PNG8:@" }, 0, kTexFormatARGB32 },
        { "palette with tRNS", "palette-trns.png", { "convert", "rose:", "-define", "png:exclude-chunks=gAMA,cHRM", "-fuzz", "25%", "-transparent", "red", "-colors", "8", "PNG8:@" }, 0, kTexFormatARGB32 },
        { "grey 1 bit", "grey1.png", { "convert", "rose:", "-define", "png:exclude-chunks=gAMA,cHRM", "-colorspace", "Gray", "-define", "png:bit-depth=1", "-define", "png:color-type=0", "@" }, 0, kTexFormatARGB32 },
        { "grey 2 bits", "grey2.png", { "convert", "rose:", "-define", "png:exclude-chunks=gAMA,cHRM", "-colorspace", "Gray", "-define", "png:bit-depth=2", "-define", "png:color-type=0", "@" }, 0, kTexFormatARGB32 },
        { "grey 4 bits", "grey4.png", { "convert", "rose:", "-define", "png:exclude-chunks=gAMA,cHRM", "-colorspace", "Gray", "-define", "png:bit-depth=4", "-define", "png:color-type=0", "@" }, 0, kTexFormatARGB32 },
        { "grey 8 bits", "grey8.png", { "convert", "rose:", "-colorspace", "Gray", "-define", "png:bit-depth=8", "-define", "png:color-type=0", "@" }, 0, kTexFormatARGB32 },
        { "grey 16 bits", "grey16.png", { "convert", "rose:", "-colorspace", "Gray", "-define", "png:bit-depth=16", "-define", "png:color-type=0", "@" }, 1, kTexFormatARGB32 },
        { "grey with alpha", "grey-alpha.png", { "convert", "rose:", "-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-evaluate", "set", "40%", "+channel", "-define", "png:color-type=4", "@" }, 0, kTexFormatARGB32 },
        { "grey with tRNS", "grey-trns.png", { "convert", "rose:", "-colorspace", "Gray", "-transparent", "white", "-define", "png:color-type=0", "-define", "png:bit-depth=8", "@" }, 0, kTexFormatARGB32 },
        { "RGB 16 bits", "rgb16.png", { "convert", "rose:", "-depth", "16", "PNG48:@" }, 1, kTexFormatARGB32 },
        { "interlaced", "interlaced.png", { "convert", "rose:", "-interlace", "PNG", "PNG24:@" }, 0, kTexFormatARGB32 },
        { "no gAMA", "no-gama.png", { "convert", "rose:", "-define", "png:exclude-chunks=all", "PNG24:@" }, 0, kTexFormatARGB32 },
        { "baseline JPEG", "baseline.jpg", { "cjpeg", "-quality", "90", "-outfile", "@", "%rose.ppm" }, 0, kTexFormatRGB24 },
        { "progressive JPEG", "progressive.jpg", { "cjpeg", "-progressive", "-outfile", "@", "%rose.ppm" }, 0, kTexFormatRGB24 },
        { "grey JPEG", "grey.jpg", { "cjpeg", "-grayscale", "-outfile", "@", "%rose.ppm" }, 0, kTexFormatRGB24 },
    };
    // Pictures of fewer than 8 bits or with a palette are made without a gamma chunk: the
    // reference decoder corrects them at their own precision. The gamma test covers the chunk.
    for (const auto& row : cases)
    {
        const std::string file = Path(row.file);
        std::vector<std::string> command;
        // Expands the template. '@' stands for the output file and keeps a prefix before it, so
        // "PNG32:@" becomes "PNG32:" and the path. A leading '%' names a file in the test folder;
        // arguments such as "25%" pass unchanged because the sign is not first.
        for (const std::string& argument : row.make)
        {
            const size_t marker = argument.find('@');
            if (marker != std::string::npos)
                command.push_back(argument.substr(0, marker) + file);
            else if (!argument.empty() && argument[0] == '%')
                command.push_back(Path(argument.substr(1)));
            else
                command.push_back(argument);
        }
        ASSERT_EQ(RunTool(command), 0) << row.name;
        const bool isPng = std::string(row.file).find(".png") != std::string::npos;
        Netpbm colour, alpha;
        ASSERT_TRUE(Reference(file, isPng, colour, alpha)) << row.name;

        const std::vector<uint8_t> bytes = ReadBytes(file);
        // The picture holds what its case is about.
        const std::string name = row.name;
        // The converter decides which chunks it writes, so the file is checked to contain
        // transparency; otherwise the case could pass without testing it.
        if (name.find("tRNS") != std::string::npos)
        {
            const std::string chunk = "tRNS";
            EXPECT_NE(std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end()), bytes.end()) << row.name;
        }
        if (name == "interlaced")
        {
            // The interlace method is the last byte of the IHDR data: 8 signature bytes, 8 of
            // chunk length and type, then 12 data bytes before it give offset 28. The value 1
            // means interlaced.
            EXPECT_EQ(bytes.at(28), 1) << row.name;
        }
        Texture2D* texture = NewTexture();
        // The texture begins at 4 x 4, so the size compared further down can only come from the
        // load.
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1));
        // Capturing starts after the texture is set up, so the empty log expected below concerns
        // the load alone.
        LogCapture log;
        EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), kLoadImageUncompressed)) << row.name;
        EXPECT_EQ(log.Stop(), "") << row.name;
        EXPECT_EQ(texture->GetTextureFormat(), row.format) << row.name;
        ExpectMatchesReference(*texture, colour, alpha, row.tolerance, row.name);
        EXPECT_TRUE(texture->IsUploaded()) << row.name;
    }
}

TEST_F(ImageLoading, PngWithAlphaFillsARGB32WithRowZeroTheLastRow)
{
    const std::string file = Path("rows.png");
    // Top half red, bottom half blue, alpha 50 % throughout.
    ASSERT_EQ(RunTool({ "convert", "-size", "64x16", "xc:red", "-size", "64x16", "xc:blue", "-append", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel",
        "-define", "png:exclude-chunks=all", "PNG32:" + file }), 0);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    Texture2D* texture = NewTexture();
    // Starts as a small RGB24 texture, so both the ARGB32 format and the 64 x 32 size have to be
    // set by the load.
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGB24, 0, 1));
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), kLoadImageUncompressed));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    ASSERT_EQ(texture->GetDataWidth(), 64);
    ASSERT_EQ(texture->GetDataHeight(), 32);
    // ARGB32 bytes of row 0: the PNG's last row, blue.
    const uint8_t* row0 = texture->GetRawImageData();
    // Bytes run alpha, red, green, blue. Half of 255 is 127.5, so either rounding of the 50 %
    // alpha is accepted.
    EXPECT_NEAR(row0[0], 128, 1);
    EXPECT_EQ(row0[1], 0);
    EXPECT_EQ(row0[3], 255);
    // Row 31 begins at 31 * 64 * 4 = 7936 bytes and is the PNG's first row, so it must be red.
    const uint8_t* row31 = row0 + 31 * 64 * 4;
    EXPECT_EQ(row31[1], 255);
    EXPECT_EQ(row31[3], 0);
}

TEST_F(ImageLoading, GammaChunkIsCorrectedToAScreenGammaOfTwo)
{
    const std::string plain = Path("plain.png");
    const std::string withGamma = Path("gamma.png");
    // Both files come from the same source picture and differ in whether the gamma chunk is kept,
    // so a plain load of the first supplies the uncorrected values for the second.
    ASSERT_EQ(RunTool({ "convert", "rose:", "-define", "png:exclude-chunks=all", "PNG24:" + plain }), 0);
    ASSERT_EQ(RunTool({ "convert", "rose:", "-define", "png:exclude-chunks=bKGD,tIME,tEXt,date", "PNG24:" + withGamma }), 0);
    const std::vector<uint8_t> plainBytes = ReadBytes(plain);
    const std::vector<uint8_t> gammaBytes = ReadBytes(withGamma);
    ASSERT_FALSE(HasGammaChunk(plainBytes));
    ASSERT_TRUE(HasGammaChunk(gammaBytes));
    Texture2D* uncorrected = NewTexture();
    Texture2D* corrected = NewTexture();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*uncorrected, plainBytes.data(), plainBytes.size(), kLoadImageUncompressed));
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*corrected, gammaBytes.data(), gammaBytes.size(), kLoadImageUncompressed));
    ASSERT_EQ(uncorrected->GetCompleteImageSize(), corrected->GetCompleteImageSize());
    // File gamma 1/2.2 shown at 2.0: v' = v ^ (1 / (0.45455 * 2)).
    int worst = 0;
    int changed = 0;
    // Walks raw bytes, alpha included. The formula fits alpha too, because 255 maps to 255 and
    // these pictures are opaque. A colour byte of 128 is expected to become 119.
    for (int i = 0; i < uncorrected->GetCompleteImageSize(); ++i)
    {
        const int v = uncorrected->GetRawImageData()[i];
        const int expected = (int)std::lround(255.0 * std::pow(v / 255.0, 1.0 / (0.45455 * 2.0)));
        worst = std::max(worst, std::abs(corrected->GetRawImageData()[i] - expected));
        changed += corrected->GetRawImageData()[i] != v ? 1 : 0;
    }
    EXPECT_LE(worst, 1);
    // 0 and 255 are unchanged by the formula, so a picture made mostly of them would pass without
    // any correction. This count shows that the correction really altered values.
    EXPECT_GT(changed, 100);
}

TEST_F(ImageLoading, BadPicturesGiveTheErrorImage)
{
    const std::string cmyk = Path("cmyk.jpg");
    const std::string wide = Path("wide.png");
    const std::string good = Path("good.png");
    ASSERT_EQ(RunTool({ "convert", "rose:", "-colorspace", "CMYK", cmyk }), 0);
    ASSERT_EQ(RunTool({ "convert", "-size", "10001x1", "xc:white", wide }), 0);
    ASSERT_EQ(RunTool({ "convert", "rose:", "PNG24:" + good }), 0);
    // Half the file keeps the signature and header intact, so the PNG decoder recognises the
    // picture and fails only later, in its data.
    std::vector<uint8_t> truncatedPng = ReadBytes(good);
    truncatedPng.resize(truncatedPng.size() / 2);
    const uint8_t fiveBytes[5] = { 1, 2, 3, 4, 5 };
    // The failure a caller is told: empty for bytes neither decoder recognises.
    const struct { const char* name; std::vector<uint8_t> bytes; const char* message; const char* failure; } cases[] = {
        { "five bytes", std::vector<uint8_t>(fiveBytes, fiveBytes + 5), nullptr, "" },
        { "CMYK JPEG", ReadBytes(cmyk), nullptr, "a JPEG picture of 4 colour components, where only grey (1) and colour (3) ones load" },
        { "truncated PNG", truncatedPng, nullptr, "a PNG picture that is damaged or cut short" },
        { "10001 wide PNG", ReadBytes(wide), "Texture has out of range width / height", "a 10001 x 1 PNG picture, with a side over the 10000 pixels a texture may have" },
        { "nothing", {}, nullptr, "" },
    };
    // A null message means that nothing may be logged, apart from the truncated PNG, whose log
    // text is left unchecked.
    for (const auto& row : cases)
    {
        Texture2D* texture = NewTexture();
        // The texture starts as ARGB32 with mips, so the error picture has to replace format and
        // size and cannot merely leave the old contents in place.
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, Texture2D::kMipmapMask, 1));
        LogCapture log;
        // Cleared after the texture is set up, so the single upload counted below belongs to the
        // load.
        device.uploads.clear();
        // The old text must be gone afterwards: the rows expecting an empty failure pass only if
        // the load clears the string even when it has nothing to report.
        std::string failure = "left from before";
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, row.bytes.data(), row.bytes.size(), kLoadImageUncompressed, false, &failure)) << row.name;
        EXPECT_EQ(failure, row.failure) << row.name;
        const std::string text = log.Stop();
        // libpng's own default error output names a truncated file; nothing else is logged.
        if (row.message != nullptr)
        {
            EXPECT_NE(text.find(row.message), std::string::npos) << row.name << ": " << text;
        }
        else if (std::string(row.name) != "truncated PNG")
        {
            EXPECT_EQ(text, "") << row.name;
        }
        ExpectErrorImage(*texture, row.name);
        // The error picture is still uploaded.
        EXPECT_EQ(device.uploads.size(), 1u) << row.name;
    }
}

namespace
{
// Appends one chunk: data length, four-letter type, data and checksum, with both numbers high byte
// first. A length of 13 is written as 0, 0, 0, 13. The length counts the data only, while the
// checksum covers type and data, which is why those two are joined in one buffer first.
void AppendPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    const uint32_t length = (uint32_t)data.size();
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back((uint8_t)(length >> shift));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const uint32_t crc = CRCDone(CRCFeed(CRCBegin(), typed.data(), typed.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back((uint8_t)(crc >> shift));
}

// An 85-byte PNG written by hand whose header states 10000 x 10000 RGBA pixels and whose data
// holds the first row's filter byte and four pixels, in one stored zlib block.
std::vector<uint8_t> PngStatingTenThousandSquare()
{
    // The total is 8 bytes of signature, 12 + 13 for the header chunk, 12 + 28 for the data chunk
    // and 12 for the empty end chunk, 85 in all. Each chunk adds 12 bytes around its data.
    std::vector<uint8_t> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const uint8_t header[13] = { 0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10, 8, 6, 0, 0, 0 };
    AppendPngChunk(png, "IHDR", std::vector<uint8_t>(header, header + 13));
    // zlib header, a last stored block of 17 bytes (its length and the length's complement),
    // 17 zero bytes, and their Adler-32 (17 << 16 | 1).
    std::vector<uint8_t> data = { 0x78, 0x01, 0x01, 17, 0, (uint8_t)~17, 0xFF };
    // The 17 bytes are one filter byte and four pixels of 4 bytes each, far short of the 40001 a
    // full row would need.
    data.insert(data.end(), 17, 0);
    data.insert(data.end(), { 0, 17, 0, 1 });
    AppendPngChunk(png, "IDAT", data);
    AppendPngChunk(png, "IEND", {});
    return png;
}
}

TEST_F(ImageLoading, PictureCutShortGivesTheErrorImageWithoutDecodingItsStatedSize)
{
    const std::string full = Path("full.jpg");
    const std::string progressive = Path("progressive.jpg");
    ASSERT_EQ(RunTool({ "cjpeg", "-outfile", full, Path("rose.ppm") }), 0);
    ASSERT_EQ(RunTool({ "cjpeg", "-progressive", "-outfile", progressive, Path("rose.ppm") }), 0);
    std::vector<uint8_t> cutBaseline = ReadBytes(full);
    // Two thirds leaves the headers whole and cuts inside the compressed data, so the stated size
    // is known but the picture is incomplete.
    cutBaseline.resize(cutBaseline.size() * 2 / 3);
    // The progressive picture's frame header made to state 10000 x 10000, the data cut short
    // within its first scan.
    std::vector<uint8_t> hugeProgressive = ReadBytes(progressive);
    // Finds the marker FF C2, which opens a progressive frame. The bound keeps nine bytes
    // available from the marker on, enough for the last byte changed below, at offset 8.
    size_t frame = 0;
    while (frame + 9 < hugeProgressive.size() && !(hugeProgressive[frame] == 0xFF && hugeProgressive[frame + 1] == 0xC2))
        ++frame;
    ASSERT_LT(frame + 9, hugeProgressive.size());
    // 0x27 * 256 + 0x10 = 10000. After the marker come two length bytes and one precision byte, so
    // the height sits at offset 5 and the width at offset 7.
    const uint8_t side[2] = { 0x27, 0x10 };
    for (int i = 0; i < 2; ++i)
    {
        hugeProgressive[frame + 5 + i] = side[i];
        hugeProgressive[frame + 7 + i] = side[i];
    }
    // The search for the scan marker FF DA starts at the frame header, since the first scan
    // follows it.
    size_t scan = frame;
    while (scan + 3 < hugeProgressive.size() && !(hugeProgressive[scan] == 0xFF && hugeProgressive[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 3, hugeProgressive.size());
    // Eight bytes of the first scan's data after its header.
    const size_t cut = scan + 2 + hugeProgressive[scan + 2] * 256u + hugeProgressive[scan + 3] + 8;
    // The segment length counts its own two bytes but not the marker: a length of 12 puts the data
    // at scan + 14 and the cut at scan + 22. The check makes sure the resize shortens the file, as
    // growing it would pad with zeros.
    ASSERT_LT(cut, hugeProgressive.size());
    hugeProgressive.resize(cut);
    // Guards the hand-written file: a slip in its construction would otherwise show up only as one
    // more failed load, which is the expected result anyway.
    ASSERT_EQ(85u, PngStatingTenThousandSquare().size());
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "baseline JPEG cut at two thirds", cutBaseline },
        { "progressive JPEG stating 10000 x 10000", hugeProgressive },
        { "85-byte PNG stating 10000 x 10000", PngStatingTenThousandSquare() },
    };
    for (const auto& row : cases)
    {
        Texture2D* texture = NewTexture();
        // The peak is reset for each case, before the resident size is taken, so memory used by an
        // earlier case or by building the inputs is not charged to this load.
        ASSERT_TRUE(ResetPeakResidentMemory());
        const size_t resident = ProcessStatusBytes("VmRSS");
        const double cpuBefore = ProcessCpuSeconds();
        std::string failure;
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, row.bytes.data(), row.bytes.size(), kLoadImageUncompressed, false, &failure)) << row.name;
        // This part of the message is common to the JPEG and PNG wordings, so one check serves all
        // rows.
        EXPECT_NE(failure.find("picture that is damaged or cut short"), std::string::npos) << row.name << ": " << failure;
        ExpectErrorImage(*texture, row.name);
        // Filling the stated size first (400 MB), or decoding it from nothing, took seconds.
        EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 1.0) << row.name;
        // The limit is 100 MiB. At 4 bytes per pixel the stated 10000 x 10000 picture would take
        // 400 million bytes, so allocating and filling it cannot go unnoticed.
        EXPECT_LT(PeakResidentGrowth(resident), (size_t)100 << 20) << row.name;
    }
}

TEST_F(ImageLoading, CompressedLoadsGiveDXTWithEveryLevelFromTheRGBAChain)
{
    const std::string png = Path("solid.png");
    const std::string jpg = Path("solid.jpg");
    // A single colour survives any averaging, so every mip level can be held to the same values
    // whatever filter makes the smaller levels.
    ASSERT_EQ(RunTool({ "convert", "-size", "64x32", "xc:#C83C5A", "-define", "png:exclude-chunks=all", "PNG24:" + png }), 0);
    ASSERT_EQ(RunTool({ "convert", "-size", "64x32", "xc:#C83C5A", "-quality", "95", jpg }), 0);
    const struct { const char* name; std::string file; TextureFormat format; bool mips; } cases[] = {
        { "PNG with mips", png, kTexFormatDXT5, true },
        { "PNG", png, kTexFormatDXT5, false },
        { "JPEG with mips", jpg, kTexFormatDXT1, true },
    };
    for (const auto& row : cases)
    {
        const std::vector<uint8_t> bytes = ReadBytes(row.file);
        Texture2D* texture = NewTexture();
        // The mip setting given here is what the load must keep, while the format is replaced: a
        // PNG has to turn this DXT1 texture into DXT5.
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatDXT1, row.mips ? Texture2D::kMipmapMask : 0, 1));
        device.uploads.clear();
        ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), kLoadImageDXTCompressDithered)) << row.name;
        EXPECT_EQ(texture->GetTextureFormat(), row.format) << row.name;
        EXPECT_EQ(texture->HasMipMap(), row.mips) << row.name;
        ASSERT_EQ(device.uploads.size(), 1u) << row.name;
        EXPECT_EQ(device.uploads[0].format, row.format) << row.name;
        // Smaller levels are decoded too, because a chain left unfilled below level 0 would look
        // right at full size.
        for (int level = 0; level < texture->CountDataMipmaps(); ++level)
        {
            std::vector<ColorRGBA32> colors((size_t)texture->GetPixels32ColorCount(level));
            ASSERT_TRUE(texture->GetPixels32(level, colors.data(), (int)colors.size())) << row.name;
            for (const ColorRGBA32& color : colors)
            {
                // DXT keeps its block colours at 5 or 6 bits per channel, where neighbouring 5-bit
                // values lie about 8 apart, and dithering may shift them. Alpha is opaque and must
                // come back exactly.
                EXPECT_NEAR(color.r, 0xC8, 8) << row.name << " level " << level;
                EXPECT_NEAR(color.g, 0x3C, 8) << row.name << " level " << level;
                EXPECT_NEAR(color.b, 0x5A, 8) << row.name << " level " << level;
                EXPECT_EQ(color.a, 255) << row.name << " level " << level;
            }
        }
    }
    // Without DXT support the pixels stay uncompressed.
    GetGraphicsCaps().hasS3TCCompression = false;
    // The capability is switched off before this load. Compression is still requested, and the
    // load must succeed with the format an uncompressed PNG gets.
    const std::vector<uint8_t> bytes = ReadBytes(png);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), kLoadImageDXTCompress));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
}

TEST_F(ImageLoading, NoLongerReadableLoadKeepsOnlyTheDeviceCopy)
{
    const std::string png = Path("small.png");
    ASSERT_EQ(RunTool({ "convert", "rose:", "PNG24:" + png }), 0);
    const std::vector<uint8_t> bytes = ReadBytes(png);
    Texture2D* texture = NewTexture();
    // The last argument asks for the pixels to be dropped once uploaded. The checks below pair a
    // null data pointer with a texture that still counts as uploaded, so the device copy is the
    // one that remains.
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), kLoadImageUncompressed, true));
    EXPECT_FALSE(texture->GetIsReadable());
    EXPECT_TRUE(texture->GetIsUnreloadable());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_TRUE(texture->IsUploaded());
}

// Round trip through outside tools: pixels are set, encoded by the texture, checked by pngfix for
// a well-formed file, then decoded by pngtopnm and compared with what the texture itself reports.
TEST_F(ImageLoading, EncodedPngPassesPngfixAndDecodesToTheSamePixels)
{
    const struct { const char* name; TextureFormat format; int width; int height; int bits; bool rgb; } cases[] = {
        { "RGB565", kTexFormatRGB565, 13, 7, 5, true },
        { "BGRA32", kTexFormatBGRA32, 9, 5, 8, false },
        { "Alpha8", kTexFormatAlpha8, 6, 6, 8, false },
        { "RGB24 1 x 1", kTexFormatRGB24, 1, 1, 8, true },
        { "ARGB32 1 x 1", kTexFormatARGB32, 1, 1, 8, false },
    };
    int index = 0;
    for (const auto& row : cases)
    {
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitTexture(row.width, row.height, row.format, 0, 1));
        std::vector<ColorRGBA32> colors;
        // The values differ along both axes, so swapped rows or columns would show. None
        // overflows: at x = 12, y = 6 the colour is 192, 180, 78 with alpha 224.
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                colors.push_back(ColorRGBA32((uint8_t)(x * 16), (uint8_t)(y * 30), (uint8_t)(60 + x + y), (uint8_t)(128 + x * 8)));
        texture->SetPixels32(0, colors.data(), (int)colors.size());
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(texture->EncodeToPNG(bytes)) << row.name;
        const std::string file = Path("encoded" + std::to_string(index++) + ".png");
        WriteBytes(file, bytes.data(), bytes.size());
        EXPECT_EQ(RunTool({ "pngfix", file }), 0) << row.name;
        // The first chunk's type follows 8 signature bytes and 4 length bytes. Its data starts at
        // 16, which puts bit depth at 24, colour type at 25 and interlacing at 28.
        const std::string header(bytes.begin() + 12, bytes.begin() + 16);
        ASSERT_EQ(header, "IHDR") << row.name;
        EXPECT_EQ(bytes[24], 8) << row.name;
        // Colour type 2 is RGB and 6 is RGBA, so formats without alpha must not be given an alpha
        // channel in the file.
        EXPECT_EQ(bytes[25], row.rgb ? 2 : 6) << row.name;
        EXPECT_EQ(bytes[28], 0) << row.name;

        Netpbm colour, alpha;
        ASSERT_TRUE(Reference(file, true, colour, alpha)) << row.name;
        ASSERT_EQ(colour.width, row.width) << row.name;
        for (int y = 0; y < row.height; ++y)
        {
            for (int x = 0; x < row.width; ++x)
            {
                // The expected value is read back from the texture and not taken from the colours
                // set, because RGB565 has already rounded them. The row is mirrored since the file
                // is top first: in a picture 7 high, file row 0 is texture row 6.
                const ColorRGBAf expected = texture->GetPixel(0, x, row.height - 1 - y);
                const bool alphaOnly = row.format == kTexFormatAlpha8;
                // An Alpha8 texture has no colour to write, so its file must hold black there and
                // carry the values in alpha alone.
                EXPECT_EQ(colour.At(x, y, 0), alphaOnly ? 0 : (int)std::lround(expected.r * 255)) << row.name << " " << x << "," << y;
                EXPECT_EQ(colour.At(x, y, 1), alphaOnly ? 0 : (int)std::lround(expected.g * 255)) << row.name << " " << x << "," << y;
                EXPECT_EQ(alpha.At(x, y, 0), row.rgb ? 255 : (int)std::lround(expected.a * 255)) << row.name << " " << x << "," << y;
            }
        }
    }
    // A compressed texture has to be refused with a false result and exactly one logged message.
    Texture2D* compressed = NewTexture();
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatDXT1, 0, 1));
    dynamic_array<uint8_t> bytes;
    LogCapture log;
    EXPECT_FALSE(compressed->EncodeToPNG(bytes));
    EXPECT_EQ(log.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"), 1);
}

TEST_F(ImageLoading, PngFileIsWrittenOnlyWhenEncodingSucceeds)
{
    Image image(3, 2, kTexFormatRGB24);
    image.ClearImage(ColorRGBA32(10, 20, 30, 255));
    const std::string file = Path("written.png");
    ASSERT_TRUE(ConvertImageToPNGFile(image, file));
    EXPECT_EQ(RunTool({ "pngfix", file }), 0);
    // A default-constructed reference has no pixels, so encoding fails. The file must not appear
    // at all, not even empty.
    const ImageReference empty;
    EXPECT_FALSE(ConvertImageToPNGFile(empty, Path("never.png")));
    EXPECT_FALSE(IsFileCreated(Path("never.png")));
}

TEST(ImageSizeBound, AcceptsBelow2To27Pixels)
{
    // The cases sit on both sides of the limit: 16384 * 8191 lies 16384 below 2^27 and passes,
    // 16384 * 8192 is exactly 2^27 and is refused, and 134217727 is the largest count accepted.
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a plain 32-bit product would let it
    // through.
    const struct { unsigned width; unsigned height; bool ok; } cases[] = {
        { 8192, 8192, true }, { 16384, 8191, true }, { 16384, 8192, false }, { 0xFFFFFFFD, 1, false }, { 65536, 65536, false }, { 1, 134217727, true },
    };
    for (const auto& row : cases)
        EXPECT_EQ(ImageSizeBoundCheck(row.width, row.height), row.ok) << row.width << " x " << row.height;
}
