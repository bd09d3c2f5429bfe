// Volume textures: creation rules, level layout, pixel access, the stored form and its checks.
#include "Runtime/Graphics/TextureTestFixture.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;

namespace
{
// Exercises volume textures through their public calls and through their serialized bytes.
// Textures come from NewVolume, which records them so that TearDown can destroy them even when an
// assertion ends a test early. The refusal tests capture the log around the call and check both
// the message and the state left behind. The stored-form test writes one good texture, then
// patches single fields of its bytes at fixed offsets.
class Texture3DTest : public TextureTest
{
protected:
    Texture3D* NewVolume()
    {
        Texture3D* texture = static_cast<Texture3D*>(Object::Produce(kTexture3DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        texture->Reset();
        m_Volumes.push_back(texture);
        return texture;
    }
    void TearDown() override
    {
        for (Texture3D* texture : m_Volumes)
            DestroySingleObject(texture);
        // The base fixture is torn down last, after the textures made on top of it are gone.
        TextureTest::TearDown();
    }
    std::vector<Texture3D*> m_Volumes;
};

// Byte offsets in the stored form of a texture with an empty name.
const size_t kVolumeWidthOffset = 4;
// Follows the order in Transfer: width, height and depth take 4 bytes each from offset 4, which
// puts the format at 16.
const size_t kVolumeFormatOffset = 16;
// This is the count written with the image data, not m_DataSize, which is stored earlier, right
// after the aligned mip flag.
const size_t kVolumeByteCountOffset = 44;
const size_t kVolumeDataOffset = 48;

void PatchVolumeInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    // Copied bytewise because the offset carries no alignment guarantee; the vector must reach at
    // least 4 bytes past it.
    memcpy(bytes.data() + offset, &value, sizeof value);
}
}

TEST_F(Texture3DTest, InitTextureLaysOutEveryLevelFilledWithCD)
{
    Texture3D* texture = NewVolume();
    ASSERT_TRUE(texture->InitTexture(32, 16, 8, kTexFormatRGBA32, true));
    EXPECT_EQ(texture->CountMipmaps(), 6);
    // The six levels take 16384 + 2048 + 256 + 32 + 8 + 4 bytes, and the spare texel of the
    // allocation is not counted.
    ASSERT_EQ(texture->GetDataSize(), 18732u);
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 18732u);
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetData()[i], 0xCD) << i;
}

TEST_F(Texture3DTest, InitTextureRefusesBadSidesAndFormats)
{
    // Each row breaks one rule and passes the checks made before it, so the expected message
    // identifies the check that fired.
    const struct
    {
        int width, height, depth;
        TextureFormat format;
        const char* message;
    } cases[] = {
        { 48, 16, 8, kTexFormatRGBA32, "Texture3D has non-power of two size" },
        { 32, 16, 8, kTexFormatDXT1, "Invalid texture format for Texture3D" },
        { 32, 16, 2048, kTexFormatRGBA32, "Texture3D has out of range width / height / depth" },
    };
    for (const auto& row : cases)
    {
        // A new texture per row means that a null buffer afterwards proves the refusal came before
        // any allocation.
        Texture3D* texture = NewVolume();
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(row.width, row.height, row.depth, row.format, false));
        EXPECT_NE(log.Stop().find(row.message), std::string::npos) << row.message;
        EXPECT_EQ(texture->GetData(), nullptr);
    }
}

TEST_F(Texture3DTest, PixelsOfALevelAreItsSlicesStacked)
{
    Texture3D* texture = NewVolume();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    // Level 1 of a 4 x 4 x 4 volume is 2 x 2 x 2, hence 8 colors.
    std::vector<ColorRGBAf> colors(8, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 8; ++i)
        colors[i] = ColorRGBAf(i / 8.0f, 1.0f, 0.0f, 1.0f);
    texture->SetPixels(8, colors.data(), 1);
    std::vector<ColorRGBAf> read(8);
    ASSERT_TRUE(texture->GetPixels(read.data(), 1));
    // Channels are stored in 8 bits, so a value such as 1/8 comes back within one step of 1/255.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(read[i].r, i / 8.0f, 1.0f / 255.0f) << i;
    // Level 1 starts after the 4 x 4 x 4 top level.
    EXPECT_EQ(texture->GetData()[4 * 4 * 4 * 4 + 1], 255);

    // The sides 4, 2, 1 give levels 0 to 2, so 3 is the first invalid one.
    LogCapture log;
    EXPECT_FALSE(texture->GetPixels(read.data(), 3));
    EXPECT_NE(log.Stop().find("Invalid mip level"), std::string::npos);
}

TEST_F(Texture3DTest, StoredFormReadsBackAndBadFieldsAreRefused)
{
    Texture3D* written = NewVolume();
    ASSERT_TRUE(written->InitTexture(4, 2, 2, kTexFormatRGBA32, false));
    // Distinct byte values, 0 to 63, make a shifted or reordered read show up in the comparison.
    for (uint32_t i = 0; i < written->GetDataSize(); ++i)
        written->GetData()[i] = (uint8_t)i;
    const std::vector<uint8_t> good = ObjectTransferTest::WriteObject<false>(*written);
    {
        Texture3D* read = NewVolume();
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, good));
        EXPECT_EQ(read->GetDepth(), 2);
        ASSERT_EQ(read->GetDataSize(), written->GetDataSize());
        EXPECT_EQ(memcmp(read->GetData(), written->GetData(), read->GetDataSize()), 0);
    }
    // The good texture holds 4 * 2 * 2 * 4 = 64 bytes. A width of 64 would need 1024, and a count
    // of 16 falls short of 64.
    const struct
    {
        const char* name;
        size_t offset;
        int32_t value;
        bool truncate;
        const char* message;
    } cases[] = {
        { "compressed format", kVolumeFormatOffset, kTexFormatDXT1, false, "is not a volume texture format" },
        { "unknown format", kVolumeFormatOffset, 60, false, "is not a volume texture format" },
        { "negative width", kVolumeWidthOffset, -4, false, "is out of range" },
        { "wider than the data", kVolumeWidthOffset, 64, false, "fewer than its size needs" },
        { "short data", kVolumeByteCountOffset, 16, true, "fewer than its size needs" },
    };
    for (const auto& row : cases)
    {
        std::vector<uint8_t> stored = good;
        PatchVolumeInt(stored, row.offset, row.value);
        // The bytes are cut to match the patched count, so the size check is what fails and not
        // the end of the stream.
        if (row.truncate)
            stored.resize(kVolumeDataOffset + (size_t)row.value);
        Texture3D* read = NewVolume();
        LogCapture log;
        ObjectTransferTest::ReadObject<false>(*read, stored);
        const std::string text = log.Stop();
        EXPECT_NE(text.find("Texture3D '' is refused: "), std::string::npos) << row.name << ": " << text;
        EXPECT_NE(text.find(row.message), std::string::npos) << row.name << ": " << text;
        EXPECT_EQ(read->GetData(), nullptr) << row.name;
        EXPECT_EQ(read->GetDataWidth(), 0) << row.name;
    }
}
