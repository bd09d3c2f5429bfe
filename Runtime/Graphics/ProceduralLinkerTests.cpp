// Tests of packing procedural materials: packages shared between prototypes, materials without
// outputs, inputs made constant, the outputs' channel layouts, failures confined to one material,
// and the kit's linker objects released on every path.
#include "Runtime/Graphics/ProceduralLinker.h"

#include <gtest/gtest.h>

#include "External/ProceduralTextureKit/ProceduralPackage.h"
#include "Runtime/Graphics/SubstanceTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
class ProceduralLinking : public SubstanceTest
{
protected:
    // One package of two graphs: "a" (UIDs from 0) and "b" (UIDs from 100).
    SubstanceArchive* MakeTwoPrototypeArchive()
    {
        // The UID ranges are far enough apart that both graphs fit in one push without a
        // collision. A material of b must be made with the same base of 100.
        ProceduralPackage package;
        package.graphs.push_back(ProceduralPackageTest::MakeCheckerGraph("a", 0, 2, 2));
        package.graphs.push_back(ProceduralPackageTest::MakeCheckerGraph("b", 100, 2, 2));
        return MakeArchive(WriteProceduralPackage(package));
    }

    // A material of prototype `name` whose UIDs start at `base`, resolved but not queued.
    ProceduralMaterial* MakeResolved(SubstanceArchive* archive, const char* name, uint32_t base, uint32_t flags = 0)
    {
        // The offsets follow the checker graph: for base 100 the output is 110 and the inputs are
        // 101, 102 and 104.
        ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(base + 10));
        ProceduralMaterial* material = Keep(ProceduralTestObjects::MakeCheckerMaterial(archive, texture, 2));
        material->SetPrototypeName(name);
        // With this behaviour, resolving the package below starts no generation, so the first
        // packing is the one the test runs itself.
        material->SetLoadingBehavior(ProceduralMaterial::kLoadingDoNothing);
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        // Nonzero, so packing does not have to learn the identifiers from the package first. The
        // last test sets it to 0 to force that step.
        inputs[0].internalIdentifier = base + 1;
        inputs.push_back(MakeInput("$randomseed", 4, base + 2, { 0 }));
        inputs.push_back(MakeInput("tint", 3, base + 4, { 1, 1, 1, 1 }));
        material->EnableFlag(flags);
        material->AwakeDependencies(false);
        return material;
    }

    // Takes the list by value because PackSubstances wants a modifiable vector; the tests can then
    // pass a braced list.
    static void Pack(std::vector<ProceduralMaterial*> materials) { ProceduralMaterial::PackSubstances(materials); }

    static bool IsBroken(const ProceduralMaterial* material) { return material->IsFlagEnabled(ProceduralMaterial::kFlagBroken); }

    // The shuffle the linker gave a texture's output.
    static SubstanceLinkerShuffle_ ShuffleOf(ProceduralTexture* texture, SubstanceArchive* archive, unsigned int& format)
    {
        // Calls ProceduralShuffleOutputs directly on a linker with just one package, without the
        // rest of packing, so the created output can be read back before anything is linked.
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        EXPECT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceEngineID), 0u);
        EXPECT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
        EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, archive->GetBufferData(), (size_t)archive->GetBufferSize()), 0u);
        // Empty, because only a texture with an alpha source adds to the inputs' altered outputs,
        // and a single texture is tested here.
        std::vector<SubstanceInput> inputs;
        SubstanceLinkerShuffle_ shuffle = {};
        EXPECT_TRUE(ProceduralShuffleOutputs(linker, { texture }, inputs));
        // The shuffled UID now names the output just created, which is why it serves as the key
        // for reading the shuffle back.
        EXPECT_EQ(substanceLinkerHandleGetCreatedOutput(linker, texture->GetSubstanceShuffledUID(), &shuffle, &format), 0u);
        // The source UID must survive the renaming. Callers therefore have to pass a texture made
        // with UID 10.
        EXPECT_EQ(texture->GetPreShuffleUID(), 10u);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
        return shuffle;
    }
};

// One destination channel: the source channel it reads and its level range. Arrays of four follow
// the destination order, so for ARGB32 the first entry describes alpha.
struct ExpectedChannel
{
    uint32_t channel;
    float levelMin;
    float levelMax;
};
}

TEST_F(ProceduralLinking, APackageIsPushedOncePerRunUnlessAPrototypeRepeats)
{
    const struct { const char* name; const char* second; uint32_t base; bool secondPushed; } rows[] = {
        { "different prototypes share one push", "b", 100, false },
        { "the same prototype is pushed again", "a", 0, true },
    };
    for (const auto& row : rows)
    {
        SubstanceArchive* archive = MakeTwoPrototypeArchive();
        ProceduralMaterial* first = MakeResolved(archive, "a", 0);
        // The base goes with the name: 100 for graph b, and 0 for a second material of graph a,
        // whose UIDs then equal the first one's.
        ProceduralMaterial* second = MakeResolved(archive, row.second, row.base);
        // A second push, if there is one, fails.
        substanceKitFailCallAfter(kSubstanceKitLinkerPush, 1);
        TestLogCapture log;
        // In the first row there is one push and the planned failure is not reached. In the second
        // the repeated prototype asks for another push, which fails and breaks the second material
        // only.
        Pack({ first, second });
        // Drops the failure left unused by the first row, which would otherwise strike during the
        // next one.
        substanceKitClearFailures();
        EXPECT_FALSE(IsBroken(first)) << row.name;
        EXPECT_EQ(IsBroken(second), row.secondPushed) << row.name;
        EXPECT_EQ(log.Contains("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"), row.secondPushed) << row.name;
        // The first material is linked and gets its record even though the second failed in the
        // same run.
        EXPECT_NE(first->GetKitData(), nullptr) << row.name;
        // The run's push records are reset.
        EXPECT_FALSE(archive->m_IsPushed) << row.name;
        // Leftover names would make a later run treat its first material as a repeat or skip a
        // push it needs.
        EXPECT_TRUE(archive->m_PushedPrototypeNames.empty()) << row.name;
    }
}

TEST_F(ProceduralLinking, AMaterialWithoutTexturesOrInputsTakesTheRecord)
{
    SubstanceArchive* archive = MakeArchive(CheckerPackage());
    ProceduralMaterial* material = Make<ProceduralMaterial>(kProceduralMaterialClassID);
    material->SetPrototypeName("checker");
    // The package is set directly and the material is not awoken, because awaking a material
    // without textures marks it broken and packing would skip it.
    material->SetResolvedPackage(archive);
    Pack({ material });
    EXPECT_FALSE(IsBroken(material));
    ASSERT_NE(material->GetKitData(), nullptr);
    // With no inputs to resolve nothing can be missing, so the material takes the record as its
    // only user.
    EXPECT_EQ(material->GetKitData()->referenceCount, 1);
}

TEST_F(ProceduralLinking, MissingInputsBreakTheMaterialUnlessFixedSizeOrSeed)
{
    const struct { const char* name; const char* input; uint32_t flags; bool broken; } rows[] = {
        { "seed missing, fixed at link time", "$randomseed", ProceduralMaterial::kFlagConstSizeAndSeed, false },
        { "size missing, fixed at link time", "$outputsize", ProceduralMaterial::kFlagConstSizeAndSeed, false },
        { "seed missing, not fixed", "$randomseed", 0, true },
        { "another input missing", "tint", ProceduralMaterial::kFlagConstSizeAndSeed, true },
    };
    for (const auto& row : rows)
    {
        ProceduralMaterial* material = MakeResolved(MakeArchive(CheckerPackage()), "checker", 0, row.flags);
        // No input of the checker package has identifier 99, so the lookup in the linked handle
        // runs to its end without a match.
        material->FindSubstanceInput(row.input)->internalIdentifier = 99;
        TestLogCapture log;
        Pack({ material });
        EXPECT_EQ(IsBroken(material), row.broken) << row.name;
        EXPECT_EQ(log.Contains("Failed to pack substances (SubstanceInputDesc)"), row.broken) << row.name;
        // A broken material takes no record. Being alone in its run, it also leaves the record
        // without users, which sends packing through its final cleanup.
        EXPECT_EQ(material->GetKitData() != nullptr, !row.broken) << row.name;
        // Holds in all four rows: a fixed input is accepted while missing, not found after all.
        EXPECT_EQ(material->FindSubstanceInput(row.input)->internalIndex, 0xFFFFFFFFu) << row.name;
    }
}

TEST_F(ProceduralLinking, OutputsGetTheChannelLayoutOfTheirUsageAndFormat)
{
    // Listed in destination order as source channel, lowest level, highest level. The level pairs
    // of plain and argb are fillers, since they are compared only where levels are in use.
    const ExpectedChannel plain[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 } };
    const ExpectedChannel normalMap[4] = { { 1, 1, 0 }, { 1, 1, 0 }, { 1, 1, 0 }, { 0, 0, 1 } };
    const ExpectedChannel usageFour[4] = { { 0, 0, 1 }, { 1, 1, 0 }, { 2, 0, 1 }, { 3, 0, 1 } };
    // Alpha, source channel 3, comes first and the colours move one place on.
    const ExpectedChannel argb[4] = { { 3, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } };
    const struct { const char* name; TextureFormat format; int usage; const ExpectedChannel* channels; uint32_t levels; unsigned int kitFormat; } rows[] = {
        { "RGBA32, plain", kTexFormatRGBA32, 0, plain, 0, Substance_PF_RGBA },
        { "DXT5, usage 3", kTexFormatDXT5, 3, normalMap, 1, Substance_PF_DXT5 },
        { "RGBA32, usage 4", kTexFormatRGBA32, 4, usageFour, 1, Substance_PF_RGBA },
        { "ARGB32 takes alpha first", kTexFormatARGB32, 0, argb, 0, Substance_PF_RGBA },
    };
    SubstanceArchive* archive = MakeArchive(CheckerPackage());
    for (const auto& row : rows)
    {
        // A fresh texture for each row, because creating an output replaces the shuffled UID and
        // the next row needs it to be 10 again.
        ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(10));
        texture->SetSubstanceFormat(row.format);
        texture->SetUsageMode((TextureUsageMode)row.usage);
        unsigned int format = 99;
        const SubstanceLinkerShuffle_ shuffle = ShuffleOf(texture, archive, format);
        EXPECT_EQ(format, row.kitFormat) << row.name;
        EXPECT_EQ(shuffle.useLevels, row.levels) << row.name;
        for (int c = 0; c < 4; ++c)
        {
            // Without an alpha source every channel reads from the texture's own output.
            EXPECT_EQ(shuffle.channels[c].outputUID, 10u) << row.name << " " << c;
            EXPECT_EQ(shuffle.channels[c].channelIndex, row.channels[c].channel) << row.name << " " << c;
            if (row.levels != 0)
            {
                EXPECT_EQ(shuffle.channels[c].levelMin, row.channels[c].levelMin) << row.name << " " << c;
                EXPECT_EQ(shuffle.channels[c].levelMax, row.channels[c].levelMax) << row.name << " " << c;
            }
        }
    }
}

TEST_F(ProceduralLinking, AFailingSelectionBreaksOnlyItsMaterial)
{
    std::vector<ProceduralMaterial*> materials;
    // Three separate archives holding the same package: each is pushed, and the repeated UIDs are
    // sorted out by the collision callback before the outputs are selected.
    for (int i = 0; i < 3; ++i)
        materials.push_back(MakeResolved(MakeArchive(CheckerPackage()), "checker", 0));
    // Selections run from the last material to the first: the second call is the second material's.
    substanceKitFailCallAfter(kSubstanceKitSelectOne, 1);
    TestLogCapture log;
    Pack(materials);
    EXPECT_TRUE(log.Contains("Failed to pack substance (Substance_Linker_Select_Select)"));
    EXPECT_FALSE(IsBroken(materials[0]));
    EXPECT_TRUE(IsBroken(materials[1]));
    EXPECT_FALSE(IsBroken(materials[2]));
    ASSERT_NE(materials[0]->GetKitData(), nullptr);
    // The two that remain, on either side of the dropped one, were linked together and so share a
    // record counted twice.
    EXPECT_EQ(materials[0]->GetKitData(), materials[2]->GetKitData());
    EXPECT_EQ(materials[1]->GetKitData(), nullptr);
    EXPECT_EQ(materials[0]->GetKitData()->referenceCount, 2);
}

TEST_F(ProceduralLinking, EveryLinkerHandleAndContextIsReleasedOnFailurePaths)
{
    // One row for each stage at which packing can stop, in the order the stages run. The last one
    // fails after the linker objects are already gone.
    const struct { const char* name; SubstanceKitCall call; const char* message; } rows[] = {
        { "linker handle", kSubstanceKitLinkerHandleInit, "Failed to initialize substance linker" },
        { "push", kSubstanceKitLinkerPush, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)" },
        { "selection", kSubstanceKitSelectOne, "Failed to pack substance (Substance_Linker_Select_Select)" },
        { "link", kSubstanceKitLink, "Failed to pack substances (substanceLinkerHandleLink)" },
        { "kit handle", kSubstanceKitHandleInit, "Failed to pack substances (substanceHandleInit)" },
    };
    for (const auto& row : rows)
    {
        ProceduralMaterial* material = MakeResolved(MakeArchive(CheckerPackage()), "checker", 0);
        // Compared with the count after packing, so objects that were alive beforehand do not
        // matter.
        const int liveBefore = substanceKitLiveLinkerObjects();
        substanceKitFailNextCalls(row.call, 1);
        TestLogCapture log;
        Pack({ material });
        substanceKitClearFailures();
        // The message tells which stage failed; without it a row could pass by breaking somewhere
        // else.
        EXPECT_TRUE(log.Contains(row.message)) << row.name;
        EXPECT_TRUE(IsBroken(material)) << row.name;
        EXPECT_EQ(material->GetKitData(), nullptr) << row.name;
        EXPECT_EQ(substanceKitLiveLinkerObjects(), liveBefore) << row.name;
    }

    // Learning missing input identifiers links the package alone first; its objects go too.
    ProceduralMaterial* unknown = MakeResolved(MakeArchive(CheckerPackage()), "checker", 0);
    unknown->GetSubstanceInputs()[0].internalIdentifier = 0;
    // With the identifier unknown, the position is what finds the input: index 0 in the package
    // linked alone has identifier 1, which is checked below.
    unknown->GetSubstanceInputs()[0].internalIndex = 0;
    const int liveBefore = substanceKitLiveLinkerObjects();
    Pack({ unknown });
    EXPECT_FALSE(IsBroken(unknown));
    EXPECT_EQ(unknown->GetSubstanceInputs()[0].internalIdentifier, 1u);
    // This run used two sets of linker objects, one for learning and one for packing, and the
    // count must be back where it was.
    EXPECT_EQ(substanceKitLiveLinkerObjects(), liveBefore);
}
