// Tests of a material's pass caches on a device that records display lists: a pass recorded once
// and replayed, what makes it record again, passes that are never recorded, shadow passes keyed
// by keywords only, passes of another shader, and the recordings dropped with the shaders or the
// material. The global keyword set must hold after every call what it held before.
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderState.h"

using Korva::Material;
using Tintcraft::FastPropertyName;

namespace
{
// The enum below indexes these passes by their order. _Depth is declared, so the first pass can be
// recorded although its ZWrite reads the property, while _Undeclared has no declaration and keeps
// the fourth pass from being recorded. The caster's state is fixed, since SetShadowPass records no
// pass with property-driven states.
const char kCachedShader[] = R"(Shader "Test/Cached" {
Properties { _Cutoff ("Cutoff", Float) = 0.5  _Depth ("Depth", Float) = 1 }
SubShader {
  Pass { ZWrite [_Depth] Color (1, 0, 0, 1) }
  Pass { Cull Front }
  GrabPass { }
  Pass { ZWrite [_Undeclared] }
  Pass { Tags { "LightMode" = "ShadowCaster" } Cull Back }
  Pass { Tags { "LightMode" = "ShadowCollector" } }
} })";

// Indices within the only subshader, so they must follow the order in kCachedShader. The shadow
// passes need none: they are reached through SetShadowCasterPass and SetShadowCollectorPass.
enum
{
    kFirstPass = 0,
    kSecondPass = 1,
    kGrabPass = 2,
    kUndeclaredStatePass = 3
};

// Gives each test a fresh material on kCachedShader, and helpers that look into subshader 0 of its
// cache. The fog mode is a global that tests change, so it is saved and put back.
class MaterialPassTest : public ShaderAssetFixture
{
protected:
    void SetUp() override
    {
        ShaderAssetFixture::SetUp();
        // A device that can grab the screen, and that records as the threaded one does.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.npotRT = 2;
        device.recordsDisplayLists = true;
        m_SavedFog = Tintcraft::g_GlobalFogMode;
        shader = NewShader(kCachedShader);
        ASSERT_TRUE(shader->IsSupported());
        material = Material::CreateMaterial(*shader, 0);
    }

    void TearDown() override
    {
        Tintcraft::g_GlobalFogMode = m_SavedFog;
        ShaderAssetFixture::TearDown();
    }

    // The pass set with the cache; the global keywords must be as they were afterwards.
    const ChannelAssigns* Set(int pass, bool allowRecording = true)
    {
        // Taken outside the call, before SetPass adds the material's keywords to the global set;
        // the comparison fails if a return path, a replay included, leaves them there.
        const ShaderKeywordSet before = g_ShaderKeywords;
        const ChannelAssigns* channels = material->SetPass(pass, 0, allowRecording);
        EXPECT_EQ(g_ShaderKeywords, before) << "pass " << pass;
        return channels;
    }

    // Null until a recording call has grown the cache to this index. The pointer leads into an
    // array that a Set with a higher index may resize, so it has to be fetched again after such a
    // call.
    const CachedShaderPass* Entry(int pass) const
    {
        const auto& cached = material->GetCachedSubShaders();
        if (cached.empty() || (int)cached[0].passes.size() <= pass)
            return nullptr;
        return &cached[0].passes[(size_t)pass];
    }
    // Null both for a missing entry and for an empty one. The reference stays the cache's; a test
    // that keeps the list past a drop adds its own.
    GfxDisplayList* Recording(int pass) const
    {
        const CachedShaderPass* entry = Entry(pass);
        return entry != nullptr ? entry->displayList : nullptr;
    }

    Shader* shader = nullptr;
    Material* material = nullptr;

private:
    FogMode m_SavedFog = kFogDisabled;
};
}

TEST_F(MaterialPassTest, TheFirstCallRecordsThePassAndTheSecondReplaysIt)
{
    device.trace.clear();
    const ChannelAssigns* first = Set(kFirstPass);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(device.recordingsMade, 1);
    const std::vector<std::string> applied = device.trace;
    ASSERT_FALSE(applied.empty()) << "the recording ran once as it ended";
    ASSERT_NE(Recording(kFirstPass), nullptr);
    EXPECT_EQ(Entry(kFirstPass)->keywords, material->GetShaderKeywordSet());

    device.trace.clear();
    EXPECT_EQ(Set(kFirstPass), first) << "the recorded channels come back";
    EXPECT_EQ(device.recordingsMade, 1);
    EXPECT_EQ(device.trace, applied) << "the replay sends what the pass sent";
    // One call as the recording ended and one from the second Set.
    EXPECT_EQ(static_cast<RecordedDisplayList*>(Recording(kFirstPass))->calls, 2);
}

TEST_F(MaterialPassTest, WhatARecordingDependsOnMakesTheNextCallRecordAgain)
{
    // The first three rows change the keyword set or the fog mode that SetPass compares with the
    // entry. The last three leave that key alone, so there the old recording has to be dropped for
    // the next call to record.
    const struct
    {
        const char* what;
        std::function<void(Material&)> change;
    } rows[] = {
        { "a global keyword", [](Material&) { g_ShaderKeywords.Enable(keywords::Create("CACHE_GLOBAL_ON")); } },
        { "a material keyword", [](Material& m) { m.EnableKeyword(KorvaStr("CACHE_MATERIAL_ON")); } },
        { "the scene's fog", [](Material&) { Tintcraft::g_GlobalFogMode = kFogExp2; } },
        { "a float", [](Material& m) { m.SetFloat(FastPropertyName("_Cutoff"), 0.25f); } },
        { "the runtime sheet written directly", [](Material& m) { m.GetWritableProperties(); } },
        { "the shader", [this](Material& m) { m.SetShader(shader); } },
    };
    for (const auto& row : rows)
    {
        // Undoes what the previous row left behind, such as CACHE_MATERIAL_ON in the material's
        // own list, so that each row differs from its baseline by one change.
        g_ShaderKeywords.Reset();
        Tintcraft::g_GlobalFogMode = kFogDisabled;
        material->SetShaderKeywords(Material::KeywordNames());
        Set(kFirstPass);
        // Read after a first Set, which may itself record because the reset changed the key. In
        // the first row the count is 1 here, still 1 after the replay and 2 after the change.
        const int recorded = device.recordingsMade;
        Set(kFirstPass);
        ASSERT_EQ(device.recordingsMade, recorded) << row.what << ": replayed without a change";

        row.change(*material);
        Set(kFirstPass);
        EXPECT_EQ(device.recordingsMade, recorded + 1) << row.what;
        const CachedShaderPass* entry = Entry(kFirstPass);
        ASSERT_NE(entry->displayList, nullptr) << row.what;
        // The entry holds the union that was in force inside SetPass. The global set has been
        // restored by now, so the union is formed again here.
        EXPECT_EQ(entry->keywords.GetMask(), g_ShaderKeywords.GetMask() | material->GetShaderKeywordSet().GetMask()) << row.what;
        EXPECT_EQ(entry->fogMode, (int32_t)Tintcraft::g_GlobalFogMode) << row.what;
    }
}

TEST_F(MaterialPassTest, APropertyChangeDropsEveryRecordingOfTheMaterial)
{
    Set(kFirstPass);
    Set(kSecondPass);
    GfxDisplayList* second = Recording(kSecondPass);
    ASSERT_NE(second, nullptr);
    // A second reference keeps the list alive once the cache releases it, so the count can still
    // be read: 2 now, 1 after the drop.
    second->AddRef();
    material->SetFloat(FastPropertyName("_Depth"), 0.0f);
    EXPECT_EQ(second->GetRefCount(), 2) << "dropped on the next pass, not by the setter";
    // SetPass finds the dirty flag and InvalidateDisplayLists empties the whole cache, the second
    // pass's entry included, before the first pass is recorded anew.
    Set(kFirstPass);
    EXPECT_EQ(Recording(kSecondPass), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1) << "the cache let its reference go";
    second->Release();
    EXPECT_NE(Recording(kFirstPass), nullptr) << "recorded again";
    EXPECT_FALSE(material->ArePropertiesDirty());
}

TEST_F(MaterialPassTest, PassesThatCannotBeRecordedAreAppliedEveryTime)
{
    // Without a camera a grab copies nothing: that it never began a recording is what shows.
    const struct
    {
        const char* what;
        int pass;
        bool sendsCalls;
    } rows[] = {
        { "a grab pass", kGrabPass, false },
        { "a pass whose state reads an undeclared property", kUndeclaredStatePass, true },
    };
    for (const auto& row : rows)
    {
        // Once first: the state objects it makes are made only then.
        Set(row.pass);
        device.trace.clear();
        Set(row.pass);
        const size_t once = device.trace.size();
        Set(row.pass);
        EXPECT_EQ(device.recordingsMade, 0) << row.what;
        EXPECT_EQ(Recording(row.pass), nullptr) << row.what;
        EXPECT_EQ(once > 0, row.sendsCalls) << row.what;
        // The trace was not cleared between the two calls, so it holds both. For the grab pass
        // this reads 0 == 0, which is why the recording count is checked as well.
        EXPECT_EQ(device.trace.size(), 2 * once) << row.what << ": applied every time";
    }
}

TEST_F(MaterialPassTest, ADeviceThatDoesNotRecordOrRefusesLeavesTheEntryEmpty)
{
    // With false the device does not record at all; with true it records but rejects the result at
    // the end, where EndRecordingInto leaves the entry empty.
    for (bool refuses : { false, true })
    {
        device.recordsDisplayLists = refuses;
        device.rejectRecordings = refuses;
        Set(kFirstPass);
        device.trace.clear();
        const ChannelAssigns* first = Set(kFirstPass);
        ASSERT_NE(first, nullptr);
        const std::vector<std::string> applied = device.trace;
        EXPECT_FALSE(applied.empty()) << "refuses " << refuses << ": the pass was applied";
        EXPECT_EQ(Set(kFirstPass), first);
        EXPECT_EQ(device.trace.size(), 2 * applied.size()) << "refuses " << refuses << ": applied again";
        EXPECT_EQ(Recording(kFirstPass), nullptr) << "refuses " << refuses;
        EXPECT_EQ(device.recordingsMade, 0);
    }
}

TEST_F(MaterialPassTest, WithoutRecordingTheCacheIsNeitherReadNorWrittenButStillDropped)
{
    Set(kFirstPass);
    GfxDisplayList* recorded = Recording(kFirstPass);
    ASSERT_NE(recorded, nullptr);
    device.trace.clear();
    // With allowRecording false and no property changed, SetPass goes straight to the shader
    // before it looks up an entry, so the recording is neither called nor released.
    Set(kFirstPass, false);
    EXPECT_EQ(static_cast<RecordedDisplayList*>(recorded)->calls, 1) << "not replayed";
    EXPECT_FALSE(device.trace.empty()) << "applied";
    EXPECT_EQ(Recording(kFirstPass), recorded) << "kept";
    Set(kSecondPass, false);
    EXPECT_EQ(Recording(kSecondPass), nullptr) << "not written";

    material->SetFloat(FastPropertyName("_Cutoff"), 1.0f);
    // The dirty check comes before the allowRecording test in SetPass, so this call empties the
    // first pass's entry although it uses no cache itself.
    Set(kSecondPass, false);
    EXPECT_EQ(Recording(kFirstPass), nullptr) << "a dirty material drops its recordings on any pass";
}

TEST_F(MaterialPassTest, ShadowPassesAreKeyedByTheirKeywordsAlone)
{
    const struct
    {
        const char* what;
        bool caster;
    } rows[] = { { "caster", true }, { "collector", false } };
    for (const auto& row : rows)
    {
        auto set = [&]() {
            const ShaderKeywordSet before = g_ShaderKeywords;
            const ChannelAssigns* channels = row.caster ? material->SetShadowCasterPass(0) : material->SetShadowCollectorPass(0);
            EXPECT_EQ(g_ShaderKeywords, before) << row.what;
            return channels;
        };
        auto entry = [&]() -> const CachedShaderPass& {
            const CachedSubShader& cached = material->GetCachedSubShaders().at(0);
            return row.caster ? cached.shadowCaster : cached.shadowCollector;
        };
        // The caster row leaves SHADOWS_SOFT and linear fog behind; the collector row must not
        // start with them.
        g_ShaderKeywords.Reset();
        Tintcraft::g_GlobalFogMode = kFogDisabled;
        const int before = device.recordingsMade;
        const ChannelAssigns* first = set();
        ASSERT_NE(first, nullptr) << row.what;
        EXPECT_EQ(device.recordingsMade, before + 1) << row.what;
        Tintcraft::g_GlobalFogMode = kFogLinear;
        EXPECT_EQ(set(), first) << row.what;
        EXPECT_EQ(device.recordingsMade, before + 1) << row.what << ": fog is no part of a shadow pass's key";
        EXPECT_EQ(static_cast<RecordedDisplayList*>(entry().displayList)->calls, 2) << row.what;
        g_ShaderKeywords.Enable(keywords::Create("SHADOWS_SOFT"));
        set();
        EXPECT_EQ(device.recordingsMade, before + 2) << row.what << ": a keyword is";
    }
    // Subshader 0 has a cache entry by now, but its passes array is still empty, as the shadow
    // lists sit in fields of their own.
    EXPECT_EQ(Recording(kFirstPass), nullptr) << "the normal passes' cache is its own";
}

TEST_F(MaterialPassTest, PassesOfAnotherShaderUseTheMaterialsValuesWithoutTheCache)
{
    Shader* other = NewShader(R"(Shader "Test/Other" { Properties { _Depth ("Depth", Float) = 1 }
SubShader { Pass { ZWrite [_Depth] } Pass { Tags { "LightMode" = "ShadowCaster" } ZWrite [_Depth] } } })");
    // Set to 0 against a declared default of 1 in both shaders, so the depth write shows whose
    // value was used.
    material->SetFloat(FastPropertyName("_Depth"), 0.0f);
    ASSERT_NE(material->SetPassWithShader(0, *other, 0), nullptr);
    EXPECT_EQ(device.lastDepth.depthWrite, 0) << "the material's value, not the other shader's default";
    EXPECT_TRUE(material->GetCachedSubShaders().empty());
    EXPECT_EQ(device.recordingsMade, 0);
    EXPECT_TRUE(material->ArePropertiesDirty()) << "the dirty flag is not looked at";
    ASSERT_NE(material->SetShadowCasterPassWithShader(*other, 0), nullptr);
    EXPECT_TRUE(material->GetCachedSubShaders().empty());

    // The material's own shader goes through the cache.
    material->SetPassWithShader(kFirstPass, *shader, 0);
    EXPECT_NE(Recording(kFirstPass), nullptr);
    material->SetShadowCasterPassWithShader(*shader, 0);
    EXPECT_NE(material->GetCachedSubShaders().at(0).shadowCaster.displayList, nullptr);
}

TEST_F(MaterialPassTest, RecordingsGoWithTheShadersAndWithTheMaterial)
{
    Set(kFirstPass);
    GfxDisplayList* recorded = Recording(kFirstPass);
    ASSERT_NE(recorded, nullptr);
    recorded->AddRef();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Shader::DeleteAllShaders(ids);
    EXPECT_EQ(Recording(kFirstPass), nullptr) << "a device reset drops every material's recordings";
    EXPECT_EQ(recorded->GetRefCount(), 1);
    recorded->Release();
    Shader::RecreateAllShaders(ids);

    Set(kFirstPass);
    recorded = Recording(kFirstPass);
    ASSERT_NE(recorded, nullptr) << "recorded again on the parsed shader";
    recorded->AddRef();
    DestroySingleObject(material);
    // The object is destroyed at this point; clearing the member keeps later code from reaching it
    // through the fixture.
    material = nullptr;
    EXPECT_EQ(recorded->GetRefCount(), 1) << "the destroyed material let its recordings go";
    recorded->Release();
}
