// Tests of a procedural material's inputs: values applied at once without a kit handle, the
// clamping and enumeration rules, budgets, relinking when a fixed size or seed changes, and the
// texture inputs handed to the kit in the shape it asks for.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <gtest/gtest.h>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/SubstanceTestFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/File/File.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Most tests here use a material without a kit handle, so a setter's effect can be read back on
// the next line without running the worker. The tests on budgets and on relinking need kit data
// and wait for the system instead.
class ProceduralInputs : public SubstanceTest
{
protected:
    // A material with no kit handle: values are applied as they are set.
    ProceduralMaterial* MakeUnlinked(SubstanceInput input)
    {
        ProceduralMaterial* material = MakeMaterial(MakeArchive(CheckerPackage()), 2, ProceduralMaterial::kLoadingDoNothing, false);
        // The input has to be in the list before AwakeDependencies runs, since that call makes the
        // texture slot for an image input.
        material->GetSubstanceInputs().push_back(input);
        material->AwakeDependencies(false);
        return material;
    }

    static SubstanceInput Ranged(const char* name, int internalType, float minimum, float maximum)
    {
        SubstanceInput input = MakeInput(name, internalType, 50, {});
        input.minimum = minimum;
        input.maximum = maximum;
        // The limits count only with this flag.
        input.flags |= SubstanceInput::kHasRange;
        return input;
    }

    // An image input at kit index 7, with a texture input slot once dependencies are resolved.
    ProceduralMaterial* MakeWithImageInput()
    {
        SubstanceInput image = MakeInput("picture", kProceduralInputImageType, 60, {});
        image.type = kSubstanceInputTextureType;
        // The tests name the input by this index when they call ApplyTextureInput.
        image.internalIndex = 7;
        return MakeUnlinked(image);
    }

    static SubstanceTextureInput_ Wanted(int width, int height, uint8_t format)
    {
        SubstanceTextureInput_ wanted = {};
        wanted.level0Width = (uint32_t)width;
        wanted.level0Height = (uint32_t)height;
        wanted.pixelFormat = format;
        wanted.mipmapCount = 1;
        return wanted;
    }

    // Counts everything under the Substance label, so a test compares two readings and does not
    // rely on one alone.
    static size_t SubstanceBytes() { return GetMemoryManager().GetAllocatedMemory(MemLabelId(kMemSubstanceId)); }
};
}

TEST_F(ProceduralInputs, ValuesAreClampedToTheirRangeTypeAndChoices)
{
    SubstanceInput choice = MakeInput("choice", 4, 50, {});
    choice.type = kSubstanceInputEnumType;
    choice.enumValues = { { 2, "two" }, { 5, "five" }, { 9, "nine" } };
    // Integers without a range are rounded as floor(v + 0.5): 2.5 gives 3, -2.5 gives -2 and -2.6
    // gives -3. With a range, the limits hold for each component, so 12.6 ends at 10. An
    // enumeration value is matched by its whole part and kept as given, so 5.9 matches 5 and stays
    // 5.9, while 4 matches nothing and falls back to the first item, 2.
    const struct { const char* name; SubstanceInput input; Vector4f requested; Vector4f stored; } rows[] = {
        { "integer above its range", Ranged("count", 4, 0, 10), Vector4f(12.6f, 0, 0, 0), Vector4f(10, 0, 0, 0) },
        { "integer rounds toward its range", Ranged("count", 4, 0, 10), Vector4f(-0.7f, 0, 0, 0), Vector4f(0, 0, 0, 0) },
        { "float4 in a range", Ranged("colour", 3, 0, 1), Vector4f(1.5f, -2, 0.5f, 9), Vector4f(1, 0, 0.5f, 1) },
        { "integer without range is rounded", MakeInput("steps", 4, 50, {}), Vector4f(2.5f, 0, 0, 0), Vector4f(3, 0, 0, 0) },
        { "negative integer in its range keeps its value", Ranged("offset", 4, -10, 10), Vector4f(-4, 0, 0, 0), Vector4f(-4, 0, 0, 0) },
        { "negative integers without range round halves up", MakeInput("shift", 10, 50, {}), Vector4f(-4, -2.5f, -2.6f, -0.2f), Vector4f(-4, -2, -3, 0) },
        { "float without range is kept", MakeInput("gain", 0, 50, {}), Vector4f(-7.25f, 0, 0, 0), Vector4f(-7.25f, 0, 0, 0) },
        { "enumeration value that matches an item", choice, Vector4f(5.9f, 0, 0, 0), Vector4f(5.9f, 0, 0, 0) },
        { "enumeration value that matches none", choice, Vector4f(4, 0, 0, 0), Vector4f(2, 0, 0, 0) },
    };
    for (const auto& row : rows)
    {
        ProceduralMaterial* material = MakeUnlinked(row.input);
        // With a kit handle the value would not be applied at once, and reading it back below
        // would test something else.
        ASSERT_EQ(material->GetSubstanceHandle(), nullptr);
        material->SetSubstanceVector(row.input.name, row.requested);
        // Applied at once: there is no kit handle to wait for.
        const Vector4f stored = material->GetSubstanceVector(row.input.name);
        EXPECT_EQ(stored.x, row.stored.x) << row.name;
        EXPECT_EQ(stored.y, row.stored.y) << row.name;
        EXPECT_EQ(stored.z, row.stored.z) << row.name;
        EXPECT_EQ(stored.w, row.stored.w) << row.name;
        // The input counts as modified in each row, also where the stored value is not the one
        // asked for.
        EXPECT_TRUE(material->FindSubstanceInput(row.input.name)->flags & SubstanceInput::kModified) << row.name;
    }
}

TEST_F(ProceduralInputs, EnumerationsAreSetAndReadByItemPosition)
{
    // The input starts at value 9, which is the item at position 2.
    SubstanceInput choice = MakeInput("choice", 4, 50, { 9 });
    choice.type = kSubstanceInputEnumType;
    choice.enumValues = { { 2, "two" }, { 5, "five" }, { 9, "nine" } };
    ProceduralMaterial* material = MakeUnlinked(choice);
    EXPECT_EQ(material->GetSubstanceEnum("choice"), 2);
    material->SetSubstanceEnum("choice", 1);
    // The position is translated on the way in: position 1 stores the item's value 5, not 1.
    EXPECT_EQ(material->GetSubstanceFloat("choice"), 5.0f);
    for (int outOfRange : { -1, 3 })
    {
        // Positions just outside the three items are ignored, so the value 5 set above stays.
        material->SetSubstanceEnum("choice", outOfRange);
        EXPECT_EQ(material->GetSubstanceFloat("choice"), 5.0f) << outOfRange;
    }
    // An unknown name gives -1, which can't be mistaken for the position of an item.
    EXPECT_EQ(material->GetSubstanceEnum("missing"), -1);
}

TEST_F(ProceduralInputs, OtherSettersAndGettersGoThroughTheSameValue)
{
    ProceduralMaterial* material = MakeUnlinked(MakeInput("flag", 0, 50, {}));
    material->SetSubstanceBoolean("flag", true);
    EXPECT_TRUE(material->GetSubstanceBoolean("flag"));
    // The tint input comes with the fixture's material. Names are matched with their case, so Tint
    // is not found.
    EXPECT_TRUE(material->HasSubstanceProperty("tint"));
    EXPECT_FALSE(material->HasSubstanceProperty("Tint"));
    material->SetSubstanceColor("tint", ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(material->GetSubstanceColor("tint").b, 0.75f);
    material->CacheSubstanceProperty("tint", true);
    EXPECT_TRUE(material->IsSubstancePropertyCached("tint"));
    material->ClearCache();
    // ClearCache also takes away the mark that CacheSubstanceProperty set on the input.
    EXPECT_FALSE(material->IsSubstancePropertyCached("tint"));
    material->SetSize(7, 6);
    // SetSize is a shorthand for the size input: its two arguments arrive unchanged in x and y.
    EXPECT_EQ(material->GetSubstanceVector("$outputsize").x, 7.0f);
    EXPECT_EQ(material->GetSubstanceVector("$outputsize").y, 6.0f);
    // Properties are listed in the order of the inputs, and flag was added last.
    EXPECT_EQ(material->GetSubstanceProperties().back(), "flag");
}

TEST_F(ProceduralInputs, MemoryBudgetSizesGiveTheirWorkingBudgets)
{
    ProceduralMaterial* material = MakeMaterial(MakeArchive(CheckerPackage()));
    // The budget is kept with the kit data, which exists only once the material has been linked.
    system->WaitFinished(material);
    ASSERT_NE(material->GetKitData(), nullptr);
    // The working budget is one step above the requested size and stops at 3, so 2 and 3 both give
    // 3. A size outside the known ones, such as 7, gives 0. The sleep budget keeps the requested
    // number.
    const struct { ProceduralCacheSize size; ProceduralCacheSize working; } rows[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 3 }, { 7, 0 } };
    for (const auto& row : rows)
    {
        material->SetProceduralMemoryBudget(row.size);
        EXPECT_EQ(material->GetProceduralMemoryBudget(), row.working) << row.size;
        EXPECT_EQ(material->GetProceduralMemorySleepBudget(), row.size) << row.size;
    }
    ProceduralMaterial* unlinked = MakeUnlinked(MakeInput("gain", 0, 50, {}));
    unlinked->SetProceduralMemoryBudget(0);
    // Without kit data the setter has nowhere to store the size, and the getter answers 4 whatever
    // was set.
    EXPECT_EQ(unlinked->GetProceduralMemoryBudget(), 4);
}

TEST_F(ProceduralInputs, ChangingAFixedSeedRelinksTheMaterialAloneOnce)
{
    SubstanceArchive* archive = MakeArchive(CheckerPackage());
    // This material is linked with its size and seed fixed, while the other one, from the same
    // archive, is not. Both start on the same kit data.
    ProceduralMaterial* fixed = MakeMaterial(archive, 2, ProceduralMaterial::kLoadingGenerate, true, ProceduralMaterial::kFlagConstSizeAndSeed);
    ProceduralMaterial* other = MakeMaterial(archive);
    RunWorkerSteps(3);
    ASSERT_NE(fixed->GetKitData(), nullptr);
    ASSERT_EQ(fixed->GetKitData(), other->GetKitData());
    SubstanceKitData* shared = other->GetKitData();

    // A fixed seed is part of the linked data, so changing it takes a new link. The flag is
    // dropped on the way, and the material gets kit data of its own.
    fixed->SetSubstanceFloat("$randomseed", 3);
    fixed->RebuildTextures();
    system->WaitFinished(fixed);
    EXPECT_FALSE(fixed->IsFlagEnabled(ProceduralMaterial::kFlagConstSizeAndSeed));
    EXPECT_FALSE(fixed->IsFlagEnabled(ProceduralMaterial::kFlagBroken));
    ASSERT_NE(fixed->GetKitData(), nullptr);
    EXPECT_NE(fixed->GetKitData(), shared);
    EXPECT_EQ(other->GetKitData(), shared);
    // The count falls from two holders to one: the relinked material has let go of the shared
    // data, which lives on for the other.
    EXPECT_EQ(shared->referenceCount, 1);
    EXPECT_EQ(fixed->GetSubstanceFloat("$randomseed"), 3.0f);

    SubstanceKitData* relinked = fixed->GetKitData();
    // The seed is no longer fixed, so a second change is an ordinary input change and the kit data
    // stays the same object.
    fixed->SetSubstanceFloat("$randomseed", 4);
    fixed->RebuildTextures();
    system->WaitFinished(fixed);
    EXPECT_EQ(fixed->GetKitData(), relinked);
}

TEST_F(ProceduralInputs, TextureInputsTakeTheWantedShapeAndReuseItWhenItStays)
{
    ProceduralMaterial* material = MakeWithImageInput();
    ASSERT_EQ(material->GetTextureInputs().size(), 1u);
    // A reference, not a copy: each ApplyTextureInput may change the slot's image, record and
    // buffer, and the checks have to see the new ones.
    const ProceduralMaterial::TextureInput& slot = material->GetTextureInputs()[0];

    // Without a source the image is opaque white.
    material->ApplyTextureInput(7, Wanted(4, 2, Substance_PF_RGBA));
    const uint8_t* pixels = slot.image->GetImageData();
    // The record handed to the kit points straight into the slot's image, so the image must live
    // as long as the kit may read it.
    EXPECT_EQ(slot.record->mTexture.buffer, pixels);
    EXPECT_EQ(slot.record->mTexture.level0Width, 4);
    EXPECT_EQ(pixels[0], 255);
    // Two rows of four RGBA pixels are 32 bytes, so index 31 is the last one.
    EXPECT_EQ(pixels[4 * 8 - 1], 255);
    // The same shape again keeps the image and its memory, so the pointer must not change.
    material->ApplyTextureInput(7, Wanted(4, 2, Substance_PF_RGBA));
    EXPECT_EQ(slot.image->GetImageData(), pixels);

    // 16 bits per channel: width x height x channels x 2 bytes, each value v x 257.
    const struct { const char* name; uint8_t eightBit; uint8_t sixteenBit; size_t bytes; int channels; } rows[] = {
        { "RGB", Substance_PF_RGB, Substance_PF_RGB16, 48, 3 },
        { "RGBA", Substance_PF_RGBA, Substance_PF_RGBA16, 64, 4 },
    };
    for (const auto& row : rows)
    {
        // Asking for the 8-bit form first gives the image its shape, so the growth measured next
        // is the widened buffer alone: 4 x 2 x 3 x 2 is 48 bytes for RGB and 64 for RGBA. It must
        // also have released the earlier row's 48 bytes, or freeing them in the second call would
        // make the growth read 16.
        material->ApplyTextureInput(7, Wanted(4, 2, row.eightBit));
        const size_t before = SubstanceBytes();
        material->ApplyTextureInput(7, Wanted(4, 2, row.sixteenBit));
        EXPECT_EQ(SubstanceBytes() - before, row.bytes) << row.name;
        ASSERT_NE(slot.buffer16, nullptr) << row.name;
        EXPECT_EQ(slot.record->mTexture.buffer, slot.buffer16) << row.name;
        const uint16_t* widened = static_cast<const uint16_t*>(slot.buffer16);
        // White stays white: 255 x 257 is 65535, the largest 16-bit value.
        for (int i = 0; i < 4 * 2 * row.channels; ++i)
            ASSERT_EQ(widened[i], 255 * 257) << row.name << " " << i;
    }

    TestLogCapture log;
    material->ApplyTextureInput(7, Wanted(4, 2, 42));
    EXPECT_TRUE(log.Contains("Failed to push Substance texture input : unsupported format"));
    material->ApplyTextureInput(99, Wanted(4, 2, Substance_PF_RGBA));
    EXPECT_TRUE(log.Contains("Failed to push Substance texture input"));
}

TEST_F(ProceduralInputs, TextureInputsConvertACopyOfTheSourceThatOutlivesIt)
{
    std::string png;
    ASSERT_TRUE(ReadStringFromFile(&png, "/usr/share/doc/libpng-dev/examples/pngtest.png")) << "libpng-dev's pngtest.png is needed";
    Texture2D* picture = NewTexture();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*picture, reinterpret_cast<const uint8_t*>(png.data()), png.size(), kLoadImageUncompressed));
    const int width = picture->GetDataWidth(), height = picture->GetDataHeight();
    Image expected;
    expected.SetImage(width, height, kTexFormatRGBA32, false);
    ASSERT_TRUE(picture->ExtractImage(&expected));
    // The slot stores its rows in the opposite vertical order to the texture, so the expected
    // picture is flipped before the comparison.
    expected.FlipImageY();

    ProceduralMaterial* material = MakeWithImageInput();
    material->SetSubstanceTexture("picture", picture);
    // The getter still returns the texture that was set, although the pixels come from a copy.
    EXPECT_EQ(material->GetSubstanceTexture("picture"), picture);
    // The source is replaced by a new picture after it was set: the copy stays what was set.
    ASSERT_TRUE(picture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
    // The new picture has the same size and format but only zero bytes, so a conversion that read
    // the live texture would give a blank image and fail the comparison.
    memset(picture->GetRawImageData(), 0, (size_t)width * height * 4);
    // The kit's shape equals the source's own size in RGBA, so nothing is scaled and the bytes can
    // be compared exactly.
    material->ApplyTextureInput(7, Wanted(width, height, Substance_PF_RGBA));
    const ProceduralMaterial::TextureInput& slot = material->GetTextureInputs()[0];
    EXPECT_EQ(memcmp(slot.image->GetImageData(), expected.GetImageData(), (size_t)width * height * 4), 0);
}
