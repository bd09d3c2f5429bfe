// Tests of the procedural texture: the placeholder and baked uploads at load, generated results
// of the same and of another shape, the full mip chain, the stored output format, the readable
// copy that GetPixels32 and a device reload read, and clones binding themselves to their material.
#include "Runtime/Graphics/ProceduralTexture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/SubstanceTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Tests/Framework/TestLogCapture.h"

using namespace ObjectTransferTest;

namespace
{
// The tests build a raw output texture, give it baked bytes, a generated result or an owning
// material, and then compare what the recording device received with the state the texture
// reports. Uploads and deletions add up in the device over a whole test, so a check reads either
// the first entry, after asserting the count, or the newest one.
class ProceduralTextureAsset : public SubstanceTest
{
protected:
    // Raw (1) is the default because the readable copy exists for raw outputs only; tests of the
    // refusals pass 0. The texture has no owner until MakeOwner gives it one.
    ProceduralTexture* MakeTexture(int format = 1)
    {
        ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(10));
        texture->SetSubstanceOutputFormat(format);
        return texture;
    }

    // A generated RGBA32 result of the given shape; byte i of level 0 is i & 0xFF.
    SubstanceTexture_ MakeResult(int width, int height, int mipCount)
    {
        // Eight bytes per pixel is twice what level 0 needs. Each further level has at most half
        // the pixels of the one before, so a full chain stays below that: 8 x 4 reserves 256 bytes
        // and its chain takes 172.
        m_Pixels.assign((size_t)width * height * 8, 0);
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            m_Pixels[i] = (uint8_t)i;
        SubstanceTexture_ result = {};
        // The result only points into m_Pixels. The next MakeResult call refills that vector and
        // may move it, so a result has to be uploaded before another is made.
        result.buffer = m_Pixels.data();
        result.level0Width = (uint16_t)width;
        result.level0Height = (uint16_t)height;
        result.mipmapCount = (uint8_t)mipCount;
        return result;
    }

    // The texture's material, resolved as at load, not queued.
    ProceduralMaterial* MakeOwner(ProceduralTexture* texture, uint32_t flags)
    {
        ProceduralMaterial* material = MakeMaterial(MakeArchive(CheckerPackage()), 2, ProceduralMaterial::kLoadingDoNothing, false, flags);
        material->SetName("owner");
        // The reference has to be in place before AwakeDependencies, which resolves it and makes
        // the material the texture's owner; the check below would fail if the order were reversed.
        // The name set above appears in the warnings that the GetPixels32 test expects.
        material->GetTextureReferences()[0] = PPtr<ProceduralTexture>(texture);
        material->AwakeDependencies(false);
        EXPECT_EQ(texture->GetOwner(), material);
        return material;
    }

    // Backing store of the latest result; it belongs to the fixture, as an upload leaves the
    // buffer with its caller.
    std::vector<uint8_t> m_Pixels;
};
}

TEST_F(ProceduralTextureAsset, WithoutBakedDataOrResultItShowsAnOpaqueBluePlaceholder)
{
    ProceduralTexture* texture = MakeTexture();
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_EQ(CountUploads(), 1);
    const TextureRecordingDevice::Upload& upload = device.uploads[0];
    EXPECT_EQ(upload.texture, texture->GetTextureID());
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.height, 1);
    EXPECT_EQ(upload.format, (unsigned)kTexFormatARGB32);
    EXPECT_EQ(upload.mipCount, 1);
    EXPECT_EQ(upload.flags, 1u);
    EXPECT_EQ(upload.colorSpace, 0);
    // In ARGB order these bytes are alpha 255, red 0, green 0, blue 255. The recorded width is 1,
    // yet GetDataWidth stays 0: the placeholder does not count as data, and 0 is what asks the
    // worker for a regeneration.
    EXPECT_EQ(upload.pixels, (std::vector<uint8_t> { 255, 0, 0, 255 }));
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_FALSE(texture->ExtractImage(nullptr));
}

TEST_F(ProceduralTextureAsset, BakedPixelsUploadAtLoadAndAreThenDropped)
{
    ProceduralTexture* texture = MakeTexture();
    // One level of 2 x 2 pixels at four bytes each is 16 bytes, exactly the amount stored, so the
    // parameters are accepted.
    texture->SetBakedParameters({ 2, 2, 1, kTexFormatRGBA32 });
    texture->GetBakedData().resize_initialized(16, 7);
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_EQ(CountUploads(), 1);
    EXPECT_EQ(device.uploads[0].width, 2);
    EXPECT_EQ(device.uploads[0].format, (unsigned)kTexFormatRGBA32);
    EXPECT_EQ(device.uploads[0].pixels, std::vector<uint8_t>(16, 7));
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    // This texture has no readable owner, so its bytes are released once the device has them. The
    // shape survives in the data width, which is 2 here and not the placeholder's 0.
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_FALSE(texture->HasMipMap());
}

TEST_F(ProceduralTextureAsset, BakedParametersPastTheirBytesShowThePlaceholder)
{
    ProceduralTexture* texture = MakeTexture();
    // Level 0 alone would take 64 x 64 x 4 = 16384 bytes and only 16 are stored. The upload has to
    // be refused by comparing sizes first, since reading by the parameters would run past the
    // buffer.
    texture->SetBakedParameters({ 64, 64, 7, kTexFormatRGBA32 });
    texture->GetBakedData().resize_initialized(16, 7);
    TestLogCapture log;
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(log.Contains("do not match their size 64 x 64"));
    ASSERT_EQ(CountUploads(), 1);
    EXPECT_EQ(device.uploads[0].width, 1);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
}

TEST_F(ProceduralTextureAsset, ResultsOfTheSameShapeReplaceThePixelsAndOtherShapesRecreate)
{
    ProceduralTexture* texture = MakeTexture();
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The rows share one texture and depend on their order: the first replaces the 1 x 1
    // placeholder, the second meets the 4 x 4 texture left by the first, and the third changes its
    // size to 8 x 8. Flag 1 goes with a newly created device texture, 0 with new pixels in the
    // existing one.
    const struct { const char* name; int width; int mipCount; unsigned flags; bool deletes; } rows[] = {
        { "first result", 4, 1, 1, true },
        { "same shape", 4, 1, 0, false },
        { "another size", 8, 1, 1, true },
    };
    for (const auto& row : rows)
    {
        // The deletion list only grows, so each row compares it with its length just before the
        // upload.
        const size_t deletedBefore = device.deleted.size();
        SubstanceTexture_ result = MakeResult(row.width, row.width, row.mipCount);
        texture->UploadSubstanceTexture(result);
        EXPECT_EQ(device.uploads.back().flags, row.flags) << row.name;
        EXPECT_EQ(device.uploads.back().width, row.width) << row.name;
        EXPECT_EQ(device.deleted.size() > deletedBefore, row.deletes) << row.name;
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated) << row.name;
    }
}

TEST_F(ProceduralTextureAsset, MipCountZeroUploadsTheFullChainAndTheRecordCarriesIt)
{
    ProceduralTexture* texture = MakeTexture();
    SubstanceTexture_ result = MakeResult(8, 4, 0);
    texture->UploadSubstanceTexture(result);
    // The larger side decides the count: 8, 4, 2, 1 makes four levels, with the shorter side held
    // at 1. The record is passed by reference and its 0 is overwritten.
    EXPECT_EQ(result.mipmapCount, 4);
    ASSERT_EQ(CountUploads(), 1);
    EXPECT_EQ(device.uploads[0].mipCount, 4);
    // All levels tightly packed: 8x4, 4x2, 2x1, 1x1 of four bytes.
    EXPECT_EQ(device.uploads[0].pixels.size(), (size_t)(32 + 8 + 2 + 1) * 4);
    EXPECT_TRUE(texture->HasMipMap());
}

TEST_F(ProceduralTextureAsset, StoredFormatOutsideRawAndCompressedReadsAsCompressed)
{
    // Name, material reference, UID (low word first), Type, AlphaSource, Format, the sampler
    // settings, no baked bytes, the baked shape, usage mode and colour space.
    std::vector<uint8_t> stored;
    AppendInt(stored, 1);
    stored.insert(stored.end(), { 't', 0, 0, 0 });
    // In order: two words of material reference, UID words 0x0B and 0x0A, Type 3, AlphaSource 0,
    // the invalid Format 7, then the first two sampler settings. The UID words combine to
    // 0x0000000A0000000B, which gives base 0x0A and shuffled 0x0B.
    for (int32_t value : { 0, 0, 0x0B, 0x0A, 3, 0, 7, 1, 2 })
        AppendInt(stored, value);
    AppendFloat(stored, 0.5f);
    // The last sampler setting, a zero count of baked bytes, then width, height, mip levels and
    // format (0, 0, 0, 60), usage mode 0 and colour space 1.
    for (int32_t value : { 1, 0, 0, 0, 0, 60, 0, 1 })
        AppendInt(stored, value);
    // Starting from format 1 shows that the 0 found afterwards came from reading the record.
    ProceduralTexture* texture = MakeTexture(1);
    ASSERT_TRUE(ReadObject<false>(*texture, stored));
    EXPECT_EQ(texture->GetSubstanceOutputFormat(), 0);
    EXPECT_EQ(texture->GetSubstanceBaseUID(), 0x0Au);
    EXPECT_EQ(texture->GetSubstanceShuffledUID(), 0x0Bu);
    EXPECT_EQ(texture->GetSubstanceType(), 3);
    EXPECT_EQ(texture->GetStoredColorSpace(), 1);
    // Written back, the record is the same but for the format.
    std::vector<uint8_t> expected = stored;
    // Format starts at byte 32: 8 for the name with its length, 8 for the reference, 8 for the
    // UID, 8 for Type and AlphaSource. The stored 7 fits in the low byte, so clearing that byte
    // turns the whole value into 0.
    expected[8 + 8 + 8 + 8] = 0;
    EXPECT_EQ(WriteObject<false>(*texture), expected);
}

TEST_F(ProceduralTextureAsset, GetPixels32NeedsARawReadableOutputAndCopiesTheClippedBlock)
{
    // Each row breaks one condition and meets the other, so the expected warning shows which check
    // refused it.
    const struct { const char* name; int format; uint32_t flags; const char* warning; } refused[] = {
        { "compressed, even when readable", 0, ProceduralMaterial::kFlagReadable, "Substance owner should be set to RAW in order to use GetPixels32 on its texture outputs." },
        { "raw, not readable", 1, 0, "The isReadable property of Substance owner should be set to true in order to use GetPixels32 on its texture outputs." },
    };
    for (const auto& row : refused)
    {
        // A fresh texture per row is needed because SetOwner takes effect only while there is no
        // owner.
        ProceduralTexture* texture = MakeTexture(row.format);
        MakeOwner(texture, row.flags);
        ColorRGBA32 untouched[1] = { ColorRGBA32(1, 2, 3, 4) };
        TestLogCapture log;
        EXPECT_FALSE(texture->GetPixels32(0, 0, 1, 1, untouched)) << row.name;
        EXPECT_TRUE(log.Contains(row.warning)) << row.name;
        EXPECT_EQ(untouched[0].r, 1) << row.name;
    }

    ProceduralTexture* texture = MakeTexture(1);
    MakeOwner(texture, ProceduralMaterial::kFlagReadable);
    SubstanceTexture_ result = MakeResult(4, 4, 0);
    texture->UploadSubstanceTexture(result);
    // The copy holds level 0 and records one level.
    EXPECT_EQ(texture->GetBakedData().size(), 64u);
    EXPECT_EQ(texture->GetBakedParameters().mipLevels, 1);
    // A 3 x 3 block at (2, 1): only its 2 x 3 part inside the image is written, within the block.
    ColorRGBA32 block[9 + 1];
    memset(block, 0xEE, sizeof(block));
    ASSERT_TRUE(texture->GetPixels32(2, 1, 3, 3, block));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const uint8_t* pixel = bytes + (row * 3 + column) * 4;
            if (column < 2)
                EXPECT_EQ(pixel[0], (uint8_t)(((1 + row) * 4 + 2 + column) * 4)) << row << "," << column;
            else
                EXPECT_EQ(pixel[0], 0xEE) << row << "," << column;
        }
    EXPECT_EQ(bytes[36], 0xEE);

    // A device reload uploads the copy: one level, no more bytes than it holds.
    texture->UnloadFromGfxDevice(false);
    texture->UploadToGfxDevice();
    // The generated upload had a full chain of three levels, so a count of 1 shows that the pixels
    // now come from the copy.
    EXPECT_EQ(device.uploads.back().mipCount, 1);
    EXPECT_EQ(device.uploads.back().pixels.size(), 64u);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
}

TEST_F(ProceduralTextureAsset, AClonePointsAtItsMaterialAndCopiesTheOutputIdentity)
{
    ProceduralTexture* source = MakeTexture(1);
    source->SetName("output");
    source->SetSubstanceType(5);
    source->SetAlphaSource(2);
    // Type and alpha source get values other than their default 0, so the checks below cannot pass
    // on a clone that copied nothing.
    ProceduralMaterial* material = Make<ProceduralMaterial>(kProceduralMaterialClassID);
    ProceduralTexture* clone = Keep(source->Clone(material));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetOwner(), material);
    EXPECT_EQ(clone->GetSubstanceBaseUID(), 10u);
    EXPECT_EQ(clone->GetSubstanceType(), 5);
    EXPECT_EQ(clone->GetAlphaSource(), 2);
    EXPECT_EQ(clone->GetSubstanceOutputFormat(), 1);
    EXPECT_STREQ(clone->GetName(), "output");
    // Until AwakeClone has run, the material's properties may still sample the source, so the
    // clone reports the binding as pending while it already shows its own placeholder.
    EXPECT_TRUE(clone->IsClonePendingBinding());
    EXPECT_EQ(clone->GetUploadState(), ProceduralTexture::kUploadPlaceholder);
}
