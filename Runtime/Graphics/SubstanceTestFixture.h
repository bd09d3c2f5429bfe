// Test support of the procedural material tests: a substance system made for each test over
// the texture tests' recording device, and packages, procedural textures and materials made from
// code (the materials' inputs and outputs match ProceduralPackageTest::MakeCheckerGraph).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "External/ProceduralTextureKit/ProceduralPackageTestUtility.h"
#include "External/ProceduralTextureKit/ProceduralTextureKitFaults.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/ProceduralTestObjects.h"
#include "Runtime/Graphics/TextureTestFixture.h"

class SubstanceTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        substanceKitClearFailures();
        SubstanceArchive::PostInitializeClass();
        system = GetSubstanceSystemPtr();
        ASSERT_NE(system, nullptr);
    }

    void TearDown() override
    {
        // Materials first: their destruction waits for the worker and drops their queue entries.
        for (size_t i = m_Made.size(); i-- > 0;)
            if (m_Made[i] != nullptr && Object::IDToPointer(m_MadeIDs[i]) == m_Made[i])
                DestroySingleObject(m_Made[i]);
        m_Made.clear();
        SubstanceArchive::CleanupClass();
        substanceKitClearFailures();
        TextureTest::TearDown();
    }

    template<class T>
    T* Keep(T* object)
    {
        m_Made.push_back(object);
        m_MadeIDs.push_back(object->GetInstanceID());
        return object;
    }

    template<class T>
    T* Make(int classID) { return Keep(ProceduralTestObjects::ProduceReset<T>(classID)); }

    SubstanceArchive* MakeArchive(const std::vector<uint8_t>& package) { return Keep(ProceduralTestObjects::MakeArchive(package)); }

    static SubstanceInput MakeInput(const char* name, int internalType, uint32_t uid, std::vector<float> value)
    {
        return ProceduralTestObjects::MakeInput(name, internalType, uid, std::move(value));
    }

    // A material of the checker graph with its checker output; awake unless asked otherwise.
    ProceduralMaterial* MakeMaterial(SubstanceArchive* archive, int log2Size = 2, int behaviour = ProceduralMaterial::kLoadingGenerate, bool awake = true, uint32_t flags = 0)
    {
        ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(10));
        ProceduralMaterial* material = Keep(ProceduralTestObjects::MakeCheckerMaterial(archive, texture, log2Size));
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        inputs.push_back(MakeInput("$randomseed", 4, 2, { 0 }));
        inputs.push_back(MakeInput("$time", 0, 3, { 0 }));
        inputs.push_back(MakeInput("tint", 3, 4, { 1, 1, 1, 1 }));
        // Every input of the checker graph changes its one output.
        for (SubstanceInput& input : inputs)
            input.alteredTexturesUID = { 10 };
        material->SetLoadingBehavior(behaviour);
        material->EnableFlag(flags);
        if (awake)
            material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        return material;
    }

    std::vector<uint8_t> CheckerPackage(int log2Size = 2) const { return ProceduralPackageTest::MakeCheckerPackage("checker", 0, 2, log2Size); }

    // Worker steps on the test's thread, while the worker sleeps (nothing has signalled it).
    void RunWorkerSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            system->UpdateThreaded();
    }

    int CountUploads() const { return (int)device.uploads.size(); }

    SubstanceSystem* system = nullptr;

private:
    std::vector<Object*> m_Made;
    std::vector<int> m_MadeIDs;
};
