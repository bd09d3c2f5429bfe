// Tests of the stored forms of the procedural material and the package: the field order pinned
// with hand-built bytes, both byte orders, the rules applied while reading (older flags and
// sizes, prototype names, input flags), stored counts past the data, and the package's
// linked-data blocks and byte ownership.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/SubstanceTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

using namespace ObjectTransferTest;

namespace
{
// Fixture for stored-form tests: a filled material is written to a plain byte buffer, which is
// then compared with hand-built bytes, read back into a fresh object, or patched at known offsets
// before reading. Offsets and expected bytes rely on the exact values set in MakeStored, so
// changing one there means updating the tests that count on it.
class ProceduralMaterialStoredForm : public SubstanceTest
{
protected:
    // A material away from every default; its references hold plain instance IDs (the stream
    // writes them as they are without file references).
    ProceduralMaterial* MakeStored()
    {
        ProceduralMaterial* material = Make<ProceduralMaterial>(kProceduralMaterialClassID);
        material->SetName("stored");
        material->SetPrototypeName("graph");
        material->GetSubstancePackageReference().SetInstanceID(1234);
        material->GetTextureReferences().resize(2);
        material->GetTextureReferences()[0].SetInstanceID(2002);
        material->GetTextureReferences()[1].SetInstanceID(2004);
        material->EnableFlag(ProceduralMaterial::kFlagAnimated | ProceduralMaterial::kFlagReadable);
        material->SetLoadingBehavior(ProceduralMaterial::kLoadingBakeAndKeep);
        material->SetAnimationUpdateRate(17);
        // Sixteen different bytes, 0xA0 to 0xAF, so a hash stored in another order or cut short
        // would not compare equal.
        Hash128 hash;
        for (int i = 0; i < 16; ++i)
            hash.bytes[i] = (uint8_t)(0xA0 + i);
        material->SetHash(hash);
        // The scalars are exact in binary floating point, so the tests can compare them with plain
        // equality after a round trip.
        SubstanceInput input = MakeInput("choice", 8, 77, { 1.5f, -2.0f, 3.0f, 4.25f });
        input.label = "Choice";
        input.group = "Looks";
        input.type = kSubstanceInputEnumType;
        input.internalIndex = 5;
        input.minimum = -1.0f;
        input.maximum = 9.0f;
        input.step = 0.5f;
        input.flags = SubstanceInput::kCached | SubstanceInput::kHasRange;
        // Given out of order on purpose: the record holds them ascending, as 10, 20, 30.
        input.alteredTexturesUID = { 30, 10, 20 };
        input.enumValues.push_back({ 2, "two" });
        input.enumValues.push_back({ 5, "five" });
        input.value.texture.SetInstanceID(3006);
        material->GetSubstanceInputs().push_back(input);
        // A second, mostly default input makes the round trip cover more than one array element.
        // Tests that compute byte offsets remove it with pop_back, leaving only "choice".
        material->GetSubstanceInputs().push_back(MakeInput("$time", 0, 3, { 0.5f }));
        return material;
    }

    ProceduralMaterial* MakeEmpty() { return Make<ProceduralMaterial>(kProceduralMaterialClassID); }

    // Flags are not compared here, because reading changes them; the round-trip test checks them
    // separately.
    static void ExpectSameInput(const SubstanceInput& read, const SubstanceInput& written)
    {
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.label, written.label);
        EXPECT_EQ(read.group, written.group);
        EXPECT_EQ(read.type, written.type);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(read.value.scalar[i], written.value.scalar[i]);
        EXPECT_EQ(read.value.texture.GetInstanceID(), written.value.texture.GetInstanceID());
        EXPECT_EQ(read.internalType, written.internalType);
        EXPECT_EQ(read.internalIndex, written.internalIndex);
        EXPECT_EQ(read.internalIdentifier, written.internalIdentifier);
        EXPECT_EQ(read.minimum, written.minimum);
        EXPECT_EQ(read.maximum, written.maximum);
        EXPECT_EQ(read.step, written.step);
        EXPECT_EQ(read.alteredTexturesUID, written.alteredTexturesUID);
        // ASSERT_EQ leaves only this helper, not the calling test, but that is enough to keep the
        // loop below from indexing past the shorter array.
        ASSERT_EQ(read.enumValues.size(), written.enumValues.size());
        for (size_t i = 0; i < read.enumValues.size(); ++i)
        {
            EXPECT_EQ(read.enumValues[i].value, written.enumValues[i].value);
            EXPECT_EQ(read.enumValues[i].text, written.enumValues[i].text);
        }
    }

    // Compares the procedural part only; the object name and the fields of the Material base are
    // not looked at.
    static void ExpectSameMaterial(ProceduralMaterial& read, ProceduralMaterial& written)
    {
        EXPECT_EQ(read.GetWidth(), written.GetWidth());
        EXPECT_EQ(read.GetHeight(), written.GetHeight());
        ASSERT_EQ(read.GetTextureReferences().size(), written.GetTextureReferences().size());
        for (size_t i = 0; i < read.GetTextureReferences().size(); ++i)
            EXPECT_EQ(read.GetTextureReferences()[i].GetInstanceID(), written.GetTextureReferences()[i].GetInstanceID());
        EXPECT_EQ(read.GetFlags(), written.GetFlags());
        EXPECT_EQ(read.GetLoadingBehavior(), written.GetLoadingBehavior());
        EXPECT_EQ(read.GetSubstancePackageReference().GetInstanceID(), written.GetSubstancePackageReference().GetInstanceID());
        EXPECT_EQ(read.GetPrototypeName(), written.GetPrototypeName());
        EXPECT_EQ(read.GetAnimationUpdateRate(), written.GetAnimationUpdateRate());
        EXPECT_TRUE(read.GetHash() == written.GetHash());
        ASSERT_EQ(read.GetSubstanceInputs().size(), written.GetSubstanceInputs().size());
        for (size_t i = 0; i < read.GetSubstanceInputs().size(); ++i)
            ExpectSameInput(read.GetSubstanceInputs()[i], written.GetSubstanceInputs()[i]);
    }

    // Where a 4-byte value first occurs.
    static size_t Find(const std::vector<uint8_t>& bytes, int32_t value)
    {
        // Steps by whole words, so only values on a 4-byte boundary are found. The value is
        // compared in the machine's own byte order, which on a little-endian machine matches
        // buffers from WriteObject<false>. Callers need a value that no earlier word of the record
        // happens to hold.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            if (memcmp(&bytes[i], &value, 4) == 0)
                return i;
        ADD_FAILURE() << "no " << value;
        return 0;
    }

    // Searches the direct children only, so a field nested inside another one is not found by its
    // name.
    static TypeTree::iterator Child(TypeTree& tree, const char* name)
    {
        for (TypeTree::iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
            if (strcmp(child->m_Name.c_str(), name) == 0)
                return child;
        ADD_FAILURE() << "no field " << name;
        return tree.m_Children.end();
    }
};

// Builds a string as the record stores it: a 4-byte length, the characters, then zeros up to the
// next multiple of 4. "choice" takes 4 + 6 + 2 = 12 bytes and "two" takes 4 + 3 + 1 = 8. The
// padding is worked out from the length of the whole buffer, so the buffer must begin at the start
// of the record.
void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendInt(bytes, (int32_t)text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}
}

TEST_F(ProceduralMaterialStoredForm, AMaterialMadeFromCodeHasItsDefaults)
{
    ProceduralMaterial* material = CreateObjectFromCode<ProceduralMaterial>();
    EXPECT_EQ(material->GetLoadingBehavior(), ProceduralMaterial::kLoadingGenerate);
    EXPECT_EQ(material->GetAnimationUpdateRate(), 42);
    EXPECT_EQ(material->GetWidth(), 9);
    EXPECT_EQ(material->GetHeight(), 9);
    EXPECT_TRUE(material->GetSubstanceInputs().empty());
    // The stamp is not a fixed default: a new material is expected to carry the system's current
    // one.
    EXPECT_EQ(material->GetLoadStamp(), system->GetLoadStamp());
    DestroySingleObject(material);
}

TEST_F(ProceduralMaterialStoredForm, FieldsFollowTheMaterialRecordInStoredOrder)
{
    ProceduralMaterial* material = MakeStored();
    // Only "choice" stays, so the input count in the expected bytes is 1.
    material->GetSubstanceInputs().pop_back();
    const std::vector<uint8_t> stored = WriteObject<false>(*material);

    // The material part is what a plain material of the same name stores.
    Korva::Material* plain = Make<Korva::Material>(kMaterialClassID);
    // The base part depends on the name, so both objects need the same one. Taking these bytes
    // from a real Material keeps this test about the procedural fields alone.
    plain->SetName("stored");
    std::vector<uint8_t> expected = WriteObject<false>(*plain);
    // In order: width 9, height 9, texture count 2, two references of an ID and a zero word each,
    // flags 0x1004 (0x4 animated plus 0x1000 readable), behaviour 2, the package reference 1234
    // with its zero word, and input count 1.
    for (int32_t value : { 9, 9, 2, 2002, 0, 2004, 0, 0x1004, 2, 1234, 0, 1 })
        AppendInt(expected, value);
    AppendString(expected, "choice");
    AppendString(expected, "Choice");
    AppendString(expected, "Looks");
    // The input's type, kSubstanceInputEnumType, as a plain integer.
    AppendInt(expected, 7);
    for (float scalar : { 1.5f, -2.0f, 3.0f, 4.25f })
        AppendFloat(expected, scalar);
    // The texture reference 3006 with its zero word, then internal type 8, internal index 5 and
    // identifier 77.
    for (int32_t value : { 3006, 0, 8, 5, 77 })
        AppendInt(expected, value);
    for (float value : { -1.0f, 9.0f, 0.5f })
        AppendFloat(expected, value);
    // Flags as held, the altered outputs ascending, then the choices.
    for (int32_t value : { 0x14, 3, 10, 20, 30, 2, 2 })
        AppendInt(expected, value);
    // The last number above, 2, is the first choice's value; each choice stores its value before
    // its text.
    AppendString(expected, "two");
    AppendInt(expected, 5);
    AppendString(expected, "five");
    AppendString(expected, "graph");
    AppendInt(expected, 17);
    // The hash follows as 16 raw bytes with no count in front.
    for (int i = 0; i < 16; ++i)
        expected.push_back((uint8_t)(0xA0 + i));
    EXPECT_EQ(stored, expected);
}

TEST_F(ProceduralMaterialStoredForm, WrittenAndReadBackInBothByteOrdersKeepsEveryField)
{
    ProceduralMaterial* written = MakeStored();
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::vector<uint8_t> stored = bigEndian ? WriteObject<true>(*written) : WriteObject<false>(*written);
        ProceduralMaterial* read = MakeEmpty();
        ASSERT_TRUE(bigEndian ? ReadObject<true>(*read, stored) : ReadObject<false>(*read, stored));
        // Every input is pushed at the first generation and none starts cached.
        for (SubstanceInput& input : written->GetSubstanceInputs())
            input.flags = (input.flags | SubstanceInput::kMustPush) & ~(uint32_t)SubstanceInput::kCached;
        ExpectSameMaterial(*read, *written);
        // The input was first stored with cached and has-range set: reading drops the first, keeps
        // the second and adds must-push.
        EXPECT_EQ(read->GetSubstanceInputs()[0].flags, (uint32_t)(SubstanceInput::kMustPush | SubstanceInput::kHasRange));
    }
}

TEST_F(ProceduralMaterialStoredForm, ReadingRulesForOlderAndPartialRecords)
{
    enum Change { kNone, kDropLoadingBehavior, kVersion2Size, kEmptyPrototype, kCachedInput };
    // Each row gives the change to the record, the flags word put into it, and the behaviour,
    // sizes and flags expected after reading. In the first row 0x1005 & 0x1 gives behaviour 1, and
    // clearing that bit leaves 0x1004.
    const struct { const char* name; Change change; uint32_t storedFlags; int behavior; int width; int height; uint32_t flags; } rows[] = {
        { "flag 0x1 without the behaviour field: generate at load", kDropLoadingBehavior, 0x1005, 1, 12, 14, 0x1004 },
        { "no flag 0x1 and no behaviour field: behaviour 0", kDropLoadingBehavior, 0x4, 0, 12, 14, 0x4 },
        { "flag 0x1 with the behaviour field: the field wins", kNone, 0x1001, 3, 12, 14, 0x1000 },
        { "version 2: one maximum size for both sides", kVersion2Size, 0, 3, 10, 10, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProceduralMaterial* written = MakeStored();
        // Markers to find the fields by: width, height and behaviour.
        written->SetLoadingBehavior(3);
        const std::vector<SubstanceInput> inputs = written->GetSubstanceInputs();
        written->GetSubstanceInputs().clear();
        // The tree describes the layout that ReadWithTree follows through the bytes, so every
        // field removed or renamed below must be changed in both in step.
        TypeTree tree = GenerateObjectTree(*written);
        std::vector<uint8_t> stored = WriteObject<false>(*written);
        const int32_t widthMarker = 12;
        // Relies on width being the first word equal to 9; the name "stored" before it has length
        // 6.
        const size_t widthAt = Find(stored, 9);
        memcpy(&stored[widthAt], &widthMarker, 4);
        const int32_t heightMarker = 14;
        memcpy(&stored[widthAt + 4], &heightMarker, 4);
        // Past width and height (8 bytes), the texture count (4) and two 8-byte references (16),
        // which puts the flags 28 bytes after the width. They are patched before anything is
        // erased, since erasing moves what follows.
        const size_t flagsAt = widthAt + 8 + 4 + 16;
        memcpy(&stored[flagsAt], &row.storedFlags, 4);
        if (row.change == kDropLoadingBehavior)
        {
            // With the field gone from the tree, the behaviour derived from flag 0x1 is not
            // overwritten. The four bytes erased next are the word right after the flags.
            tree.m_Children.erase(Child(tree, "m_LoadingBehavior"));
            stored.erase(stored.begin() + (long)flagsAt + 4, stored.begin() + (long)flagsAt + 8);
        }
        if (row.change == kVersion2Size)
        {
            // Version 2 makes Transfer take its single-size branch, which asks for
            // "m_MaximumSize". The width's slot is renamed to that and given 10, and the height's
            // slot is removed, so both sides must read as 10.
            tree.m_Version = 2;
            Child(tree, "m_Width")->m_Name = "m_MaximumSize";
            tree.m_Children.erase(Child(tree, "m_Height"));
            const int32_t maximum = 10;
            memcpy(&stored[widthAt], &maximum, 4);
            stored.erase(stored.begin() + (long)widthAt + 4, stored.begin() + (long)widthAt + 8);
        }
        ProceduralMaterial* read = MakeEmpty();
        ASSERT_TRUE(ReadWithTree(*read, tree, stored));
        EXPECT_EQ(read->GetLoadingBehavior(), row.behavior);
        EXPECT_EQ(read->GetWidth(), row.width);
        EXPECT_EQ(read->GetHeight(), row.height);
        EXPECT_EQ(read->GetFlags(), row.flags);
        // The prototype name is stored after the fields removed above, so reading "graph" shows
        // that the later fields still line up.
        EXPECT_EQ(read->GetPrototypeName(), "graph");
        written->GetSubstanceInputs() = inputs;
    }
}

TEST_F(ProceduralMaterialStoredForm, AnEmptyPrototypeNameReadsAsTheObjectName)
{
    ProceduralMaterial* written = MakeStored();
    written->SetPrototypeName("");
    // Transfer stores the empty string first and only then fills the member from the object name.
    // The bytes therefore hold an empty name while the written object itself already has "stored",
    // as the next check shows.
    const std::vector<uint8_t> stored = WriteObject<false>(*written);
    EXPECT_EQ(written->GetPrototypeName(), "stored");
    ProceduralMaterial* read = MakeEmpty();
    ASSERT_TRUE(ReadObject<false>(*read, stored));
    EXPECT_EQ(read->GetPrototypeName(), "stored");
    ProceduralMaterial* tolerant = MakeEmpty();
    // The read through a type tree must apply the same rule as the direct read.
    ASSERT_TRUE(ReadWithTree(*tolerant, GenerateObjectTree(*written), stored));
    EXPECT_EQ(tolerant->GetPrototypeName(), "stored");
}

TEST_F(ProceduralMaterialStoredForm, StoredCountsPastTheDataFailTheReadWithoutSizingArrays)
{
    ProceduralMaterial* written = MakeStored();
    // With only "choice" left, the offsets below point into a known layout with one input.
    written->GetSubstanceInputs().pop_back();
    const std::vector<uint8_t> stored = WriteObject<false>(*written);
    const size_t widthAt = Find(stored, 9);
    // The first word equal to 0x14 is the input's flags; the altered output 20 has the same value
    // but comes later. From the flags, 4 bytes of flags, 4 of count and 12 for three outputs lead
    // to the choice count at 20.
    const size_t choicesAt = Find(stored, 0x14) + 20;
    // The input count lies after width and height (8), the texture count (4), two references (16),
    // flags and behaviour (8) and the package reference (8), 44 bytes past the width.
    const struct { const char* name; size_t offset; } rows[] = {
        { "textures", widthAt + 8 },
        { "inputs", widthAt + 8 + 4 + 16 + 8 + 8 },
        { "altered outputs", Find(stored, 0x14) + 4 },
        { "choices", choicesAt },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> damaged = stored;
        // Still positive as a signed 32-bit number, so the count has to be refused for exceeding
        // the data that is left, not for being negative.
        const int32_t huge = 0x7FFFFFF0;
        memcpy(&damaged[row.offset], &huge, 4);
        ProceduralMaterial* read = MakeEmpty();
        EXPECT_FALSE(ReadObject<false>(*read, damaged));
        // The true counts are 2 textures and 1 input; staying within them shows that no array was
        // sized from the damaged count.
        EXPECT_LT(read->GetTextureReferences().size(), 3u);
        EXPECT_LT(read->GetSubstanceInputs().size(), 2u);
        ProceduralMaterial* tolerant = MakeEmpty();
        // The result of this read is not checked, only that the inputs were not sized from the
        // damaged count.
        ReadWithTree(*tolerant, GenerateObjectTree(*written), damaged);
        EXPECT_LT(tolerant->GetSubstanceInputs().size(), 2u);
    }
}

TEST_F(ProceduralMaterialStoredForm, PackageStoresItsBytesAlignedAndBoundsTheirCount)
{
    SubstanceArchive* archive = Make<SubstanceArchive>(kSubstanceArchiveClassID);
    archive->SetName("pkg");
    const uint8_t bytes[5] = { 1, 2, 3, 4, 5 };
    archive->GetPackageData().assign(bytes, bytes + 5);
    const std::vector<uint8_t> stored = WriteObject<false>(*archive);
    // Name length 3, "pkg" and one padding byte, then byte count 5, the five bytes and three zeros
    // up to the next multiple of 4.
    const std::vector<uint8_t> expected = { 3, 0, 0, 0, 'p', 'k', 'g', 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0 };
    EXPECT_EQ(stored, expected);

    for (bool bigEndian : { false, true })
    {
        const std::vector<uint8_t> written = bigEndian ? WriteObject<true>(*archive) : WriteObject<false>(*archive);
        SubstanceArchive* read = Make<SubstanceArchive>(kSubstanceArchiveClassID);
        ASSERT_TRUE(bigEndian ? ReadObject<true>(*read, written) : ReadObject<false>(*read, written));
        ASSERT_EQ(read->GetBufferSize(), 5);
        EXPECT_EQ(memcmp(read->GetBufferData(), bytes, 5), 0);
    }
    std::vector<uint8_t> damaged = stored;
    // Bytes 8 to 11 hold the little-endian byte count, so changing the lowest and highest turns 5
    // into 0x7F0000F0, far more than the data holds. The read must fail and leave the package
    // empty.
    damaged[8] = 0xF0;
    damaged[11] = 0x7F;
    SubstanceArchive* refused = Make<SubstanceArchive>(kSubstanceArchiveClassID);
    EXPECT_FALSE(ReadObject<false>(*refused, damaged));
    EXPECT_EQ(refused->GetBufferSize(), 0);
}

TEST_F(ProceduralMaterialStoredForm, ASecondSaveUnderOnePrototypeNameKeepsTheFirstBlock)
{
    SubstanceArchive* archive = MakeArchive(CheckerPackage());
    const uint8_t first[4] = { 1, 2, 3, 4 }, second[4] = { 9, 9, 9, 9 };
    EXPECT_FALSE(archive->IsCloneDataAvailable("graph"));
    EXPECT_TRUE(archive->SaveLinkedBinaryData("graph", first, 4));
    TestLogCapture log;
    EXPECT_FALSE(archive->SaveLinkedBinaryData("graph", second, 4));
    EXPECT_TRUE(log.Contains("Trying to save linked substance data to a package that already has it"));
    ASSERT_TRUE(archive->IsCloneDataAvailable("graph"));
    // The refused save must leave the first block as it was, and the stored copy must start on a
    // 32-byte boundary.
    EXPECT_EQ(memcmp(archive->GetLinkedBinaryData("graph"), first, 4), 0);
    EXPECT_EQ((uintptr_t)archive->GetLinkedBinaryData("graph") % 32, 0u);
}

TEST_F(ProceduralMaterialStoredForm, DestroyingAPackageFreesWhatItOwnsAndNothingElse)
{
    const struct { const char* name; bool external; } rows[] = {
        { "owned bytes", false },
        { "bytes it refers to", true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> external(64, 0x5A);
        // Taken before the package exists, so the comparison after its destruction covers all it
        // allocated under this label.
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemSubstance);
        SubstanceArchive* archive = static_cast<SubstanceArchive*>(Object::Produce(kSubstanceArchiveClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        // The external row makes the array point at the vector's memory instead of copying it;
        // destroying the package must then leave that memory to the vector.
        if (row.external)
            archive->GetPackageData().assign_external(external.data(), external.data() + external.size());
        else
            archive->GetPackageData().assign(external.begin(), external.end());
        const uint8_t block[100] = {};
        ASSERT_TRUE(archive->SaveLinkedBinaryData("one", block, 100));
        ASSERT_TRUE(archive->SaveLinkedBinaryData("two", block, 50));
        // Shows that the linked blocks are counted under this label; without this, the equality
        // after destruction could hold without anything having been freed.
        EXPECT_GT(GetMemoryManager().GetAllocatedMemory(kMemSubstance), before);
        DestroySingleObject(archive);
        EXPECT_EQ(GetMemoryManager().GetAllocatedMemory(kMemSubstance), before);
        // In both rows the source bytes must still read 0x5A once the package is gone.
        EXPECT_EQ(external, std::vector<uint8_t>(64, 0x5A));
    }
}
