// Tests of a procedural material's life cycle: broken and package-less materials, animation
// ticks, clones that share their source's textures until their first rebuild, device reloads,
// and generations that push only the outputs an input change alters.
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/SubstanceTestFixture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
class ProceduralLifeCycle : public SubstanceTest
{
protected:
    // The playing state is set outside the fixture's own members, so it is put back before the
    // base class tears down. TearDown also runs after a failed ASSERT, so a test that stops early
    // cannot leave the world playing for the next one.
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        SubstanceTest::TearDown();
    }

    // The count only grows, so the tests note it before a step and compare the difference. An
    // unload does not lower it.
    int UploadsOf(const ProceduralTexture* texture) const { return device.CountUploadsOf(texture->GetTextureID()); }

    // Linked, generated and uploaded.
    ProceduralMaterial* MakeGenerated()
    {
        ProceduralMaterial* material = MakeMaterial(MakeArchive(CheckerPackage()));
        system->WaitFinished(material);
        return material;
    }

    ProceduralMaterial* MakeFourOutputs(std::vector<ProceduralTexture*>& textures, uint32_t flags = 0)
    {
        // The size given to the package and the size given to the material below must agree, here
        // 2 for both.
        SubstanceArchive* archive = MakeArchive(ProceduralPackageTest::MakeFourOutputPackage("four", 2));
        ProceduralMaterial* material = Keep(ProceduralTestObjects::MakeFourOutputMaterial(archive, 2, textures));
        for (ProceduralTexture* texture : textures)
            Keep(texture);
        // The flags go in before the material awakes, because awaking queues the first generation.
        // Set afterwards, they could miss that generation.
        material->EnableFlag(flags);
        material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        // On return the first generation is over, so upload counts taken by a caller start from a
        // settled state.
        system->WaitFinished(material);
        return material;
    }
};
}

TEST_F(ProceduralLifeCycle, AMaterialWithoutTexturesIsBrokenAndNeverQueued)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>(kProceduralMaterialClassID);
    // The package is present on purpose: the missing textures are then the only thing that can
    // break the material.
    material->GetSubstancePackageReference() = PPtr<SubstanceArchive>(MakeArchive(CheckerPackage()));
    material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_TRUE(material->IsFlagEnabled(ProceduralMaterial::kFlagBroken));
    EXPECT_FALSE(material->IsProcessing());
    // A rebuild request on a broken material must be dropped, not queued, so both the material and
    // the system's queues are checked afterwards.
    material->RebuildTextures();
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_TRUE(system->AreQueuesEmpty());
}

TEST_F(ProceduralLifeCycle, BehaviourThreeWithoutPackageIsNotBrokenAndIsNeverQueuedWhilePlaying)
{
    // The null archive is what this test is about. The last argument is false, and the test awakes
    // the material itself on the next line.
    ProceduralMaterial* material = MakeMaterial(nullptr, 2, ProceduralMaterial::kLoadingBakeAndDiscard, false);
    material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_FALSE(material->IsFlagEnabled(ProceduralMaterial::kFlagBroken));
    // Being animated and known to the system makes the material a candidate for animation ticks,
    // so the empty queues below come from its missing package and not from its being overlooked.
    material->EnableFlag(ProceduralMaterial::kFlagAnimated);
    system->NotifySubstanceCreation(material);
    SetIsWorldPlaying(true);
    ProceduralTexture* texture = material->GetTextures()[0];
    // The texture awakes before the deletion count is taken, so deletions caused by awaking do not
    // count towards the check at the end.
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    const size_t deletedBefore = device.deleted.size();

    // Three separate routes could queue the material: a direct rebuild, an animation tick far past
    // the last one, and a reload of everything. None may do so.
    material->RebuildTextures();
    material->UpdateAnimation(5.0f);
    ProceduralMaterial::ReloadAll(true, true);
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_TRUE(system->AreQueuesEmpty());
    // Its texture is only unloaded from the device (nothing baked to upload again).
    EXPECT_GT(device.deleted.size(), deletedBefore);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadNothing);
}

TEST_F(ProceduralLifeCycle, AnimationSetsTimeOncePerIntervalAndAtOnceWhenTimeGoesBack)
{
    // The rows run in order on one material, so each depends on the time stored by the one before.
    // At 0.03 and 0.04 too little time has passed and $time stays 0; at 0.05 it is set. The step
    // back to 0.01 is shorter than the interval yet is taken at once, as waiting would freeze the
    // animation until time caught up.
    const struct { float time; float expected; } ticks[] = {
        { 0.03f, 0.0f }, { 0.04f, 0.0f }, { 0.05f, 0.05f }, { 0.01f, 0.01f },
    };
    ProceduralMaterial* material = MakeMaterial(MakeArchive(CheckerPackage()), 2, ProceduralMaterial::kLoadingDoNothing, false);
    material->AwakeDependencies(false);
    for (const auto& tick : ticks)
    {
        material->UpdateAnimation(tick.time);
        EXPECT_FLOAT_EQ(material->GetSubstanceFloat("$time"), tick.expected) << tick.time;
    }
    ProceduralMaterial* still = MakeMaterial(MakeArchive(CheckerPackage()), 2, ProceduralMaterial::kLoadingDoNothing, false);
    still->AwakeDependencies(false);
    // With a rate of 0 there is no interval to wait for, and time must stand still. The times
    // include a step back from 1.0 to 0.01, which would update a material with the default rate.
    still->SetAnimationUpdateRate(0);
    for (float time : { 0.5f, 1.0f, 0.01f })
        still->UpdateAnimation(time);
    EXPECT_EQ(still->GetSubstanceFloat("$time"), 0.0f);
}

TEST_F(ProceduralLifeCycle, AClonesSharesItsSourcesTexturesUntilItsFirstRebuild)
{
    ProceduralMaterial* source = MakeGenerated();
    ProceduralTexture* sourceTexture = source->GetTextures()[0];
    // Taken once, before both rows: neither way of cloning may add an upload to the source's
    // texture, so the same number holds to the end of the loop.
    const int sourceUploads = UploadsOf(sourceTexture);
    const struct { const char* name; bool throughRenderer; } rows[] = {
        { "Clone", false },
        { "an instantiated renderer material", true },
    };
    for (const auto& row : rows)
    {
        // Both routes must give a clone in the same state. The renderer route returns a plain
        // material pointer, hence the cast, and the class ID is checked below before the clone's
        // procedural state is read.
        ProceduralMaterial* clone = row.throughRenderer
            ? static_cast<ProceduralMaterial*>(Korva::Material::GetInstantiatedMaterial(source, source, true))
            : source->Clone();
        ASSERT_NE(clone, nullptr) << row.name;
        Keep(clone);
        ASSERT_EQ(clone->GetClassID(), kProceduralMaterialClassID) << row.name;
        // Until its first rebuild the clone has no kit data of its own and points at the very
        // texture object of its source.
        EXPECT_TRUE(clone->IsFlagEnabled(ProceduralMaterial::kFlagCloneAwaitingRebuild)) << row.name;
        EXPECT_TRUE(clone->IsFlagEnabled(ProceduralMaterial::kFlagLinkedDataNotOwned)) << row.name;
        EXPECT_EQ(clone->GetKitData(), nullptr) << row.name;
        ASSERT_EQ(clone->GetTextures().size(), 1u) << row.name;
        EXPECT_EQ(clone->GetTextures()[0], sourceTexture) << row.name;

        // Two requests before the worker runs clone the textures once.
        clone->RebuildTextures();
        // Read between the two requests: if the second request cloned again, the pointer in the
        // slot would differ from this one.
        ProceduralTexture* cloned = clone->GetTextures()[0];
        clone->RebuildTextures();
        EXPECT_EQ(clone->GetTextures()[0], cloned) << row.name;
        ASSERT_NE(cloned, sourceTexture) << row.name;
        Keep(cloned);
        // Ownership moves with the copy: the new texture belongs to the clone, while the source's
        // list keeps the original.
        EXPECT_EQ(cloned->GetOwner(), clone) << row.name;
        system->WaitFinished(clone);
        EXPECT_NE(clone->GetKitData(), nullptr) << row.name;
        EXPECT_EQ(cloned->GetUploadState(), ProceduralTexture::kUploadGenerated) << row.name;
        EXPECT_EQ(source->GetTextures()[0], sourceTexture) << row.name;
        EXPECT_EQ(UploadsOf(sourceTexture), sourceUploads) << row.name;
    }
}

TEST_F(ProceduralLifeCycle, ReloadAllUnloadsOnlyOrRegeneratesAndFollowsTheMasterTextureLimit)
{
    ProceduralMaterial* material = MakeGenerated();
    ProceduralTexture* texture = material->GetTextures()[0];
    const int uploads = UploadsOf(texture);

    // With false as the second argument the texture leaves the device and nothing is queued, so
    // the upload count stands still while the upload state falls back to nothing.
    ProceduralMaterial::ReloadAll(true, false);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadNothing);
    EXPECT_EQ(UploadsOf(texture), uploads);
    EXPECT_FALSE(material->IsProcessing());

    // There is no wait between this call and the checks, so the reload has to finish the
    // generation and the upload before it returns.
    ProceduralMaterial::ReloadAll(true, true);
    EXPECT_EQ(UploadsOf(texture), uploads + 1);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    EXPECT_EQ(device.uploads.back().flags, 1u);

    // A limit change reloads textures, and procedural ones from their material.
    Texture::SetMasterTextureLimit(1, true);
    // Exactly one more upload than after the reload: the limit change must not upload the texture
    // once as a plain texture and again from its material.
    EXPECT_EQ(UploadsOf(texture), uploads + 2);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
}

TEST_F(ProceduralLifeCycle, AChangeRegeneratesOnlyTheOutputsItAlters)
{
    std::vector<ProceduralTexture*> textures;
    ProceduralMaterial* material = MakeFourOutputs(textures);
    // A broken material would generate nothing and make the counts below meaningless, so the test
    // stops here in that case.
    ASSERT_FALSE(material->IsFlagEnabled(ProceduralMaterial::kFlagBroken));
    std::vector<int> before;
    for (ProceduralTexture* texture : textures)
    {
        ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
        before.push_back(UploadsOf(texture));
    }

    material->SetSubstanceVector("tint", Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
    // Setting the value does not upload anything by itself; the request and the wait carry it
    // through to the device.
    material->RebuildTextures();
    system->WaitFinished(material);
    // Only output 0 depends on the tint. With counts of 1, 1, 1, 1 before, they must be 2, 1, 1, 1
    // after.
    for (size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(UploadsOf(textures[i]), before[i] + (i == 0 ? 1 : 0)) << i;

    // Nothing changed: the generation pushes nothing and uploads nothing.
    const int total = CountUploads();
    material->RebuildTextures();
    system->WaitFinished(material);
    EXPECT_EQ(CountUploads(), total);

    // A readable material regenerates every output at each generation.
    std::vector<ProceduralTexture*> readableTextures;
    ProceduralMaterial* readable = MakeFourOutputs(readableTextures, ProceduralMaterial::kFlagReadable);
    // Taken after the readable material's first generation, so the four further uploads all belong
    // to the rebuild below, although no input was changed.
    const int readableBefore = CountUploads();
    readable->RebuildTextures();
    system->WaitFinished(readable);
    EXPECT_EQ(CountUploads(), readableBefore + 4);
}

TEST_F(ProceduralLifeCycle, ADestroyedTextureIsDroppedByTheClonesSharingIt)
{
    ProceduralMaterial* source = MakeGenerated();
    ProceduralMaterial* clone = Keep(source->Clone());
    ProceduralTexture* shared = source->GetTextures()[0];
    // Sharing is the precondition: without it the null check on the clone would prove nothing.
    ASSERT_EQ(clone->GetTextures()[0], shared);
    DestroySingleObject(shared);
    // The slot stays in the list and turns null, so code that walks a material's textures has to
    // test each entry.
    EXPECT_EQ(source->GetTextures()[0], nullptr);
    EXPECT_EQ(clone->GetTextures()[0], nullptr);
    // Its rebuild finds no texture to clone: the clone is broken, not generated.
    clone->RebuildTextures();
    system->WaitFinished(clone);
    EXPECT_TRUE(clone->IsFlagEnabled(ProceduralMaterial::kFlagBroken));
    // No kit data shows that the clone was stopped before it could be packed.
    EXPECT_EQ(clone->GetKitData(), nullptr);
}
