// A material's pass cache on the client device over a recording real device, with and without the
// render thread: a pass recorded once replays what it sent, with the global values current at
// each call; a material change records it again; passes that cannot be recorded are applied every
// time; and the recordings go with the material, the lists' memory with them.
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestFixture.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderState.h"

using Korva::Material;
using Tintcraft::FastPropertyName;

namespace
{
// Each pass takes its value from a different place: the first from a property the material
// declares, the second from a name set only in the global sheet, the third from a name that is
// neither declared nor set, which keeps the pass from being recorded.
const char kClientCachedShader[] = R"(Shader "Test/ClientCached" {
Properties { _Tint ("Tint", Color) = (1, 0, 0, 1) }
SubShader {
  Pass { Color [_Tint] }
  Pass { Color [_CacheGlobalTint] }
  Pass { ZWrite [_Undeclared] }
} })";

// Pass indices, which must follow the order of the passes in the shader text above.
enum
{
    kMaterialColorPass = 0,
    kGlobalColorPass = 1,
    kUnrecordablePass = 2
};

const ClientMode kRecordingClientModes[] = {
    { "client without thread", 0 },
    { "threaded client", kGfxCreateThreaded },
};

// Each test runs its whole body once per client mode, so the set-up sits in StartMode and EndMode
// rather than in SetUp. Set applies a pass and returns what reached the real device, and Recording
// looks into the material's cache to tell a replay from a new recording.
class MaterialPassClientTest : public GfxDeviceClientTest, protected ShaderAssetWorld
{
protected:
    void TearDown() override
    {
        // Matters when a failed ASSERT left a test in the middle of a mode; after a normal EndMode
        // it does nothing.
        EndMode();
        GfxDeviceClientTest::TearDown();
    }

    void StartMode(unsigned int flags)
    {
        ASSERT_NE(Create(flags), nullptr);
        Tintcraft::InitTintcraft();
        // The caps and the global keywords are process-wide, so both are saved before they are
        // changed and put back in EndMode.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        m_SavedKeywords = g_ShaderKeywords;
        g_ShaderKeywords.Reset();
        Start();
        // Set only once the values EndMode restores have been saved. If creating the device fails,
        // the flag stays false and EndMode restores nothing.
        m_Started = true;
        shader = NewShader(kClientCachedShader);
        ASSERT_TRUE(shader->IsSupported());
        material = Material::CreateMaterial(*shader, 0);
        // Takes away what the set-up sent, so that the first Set returns the lines of its pass
        // alone.
        Drain();
    }
    void EndMode()
    {
        if (!m_Started)
            return;
        // Cleared first, so the call from TearDown does not undo the same mode twice.
        m_Started = false;
        Finish();
        material = nullptr;
        shader = nullptr;
        g_ShaderKeywords = m_SavedKeywords;
        gGraphicsCaps = m_SavedCaps;
        Drain();
        Destroy();
    }

    // What the real device was sent for the pass.
    std::vector<std::string> Set(int pass)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(material->SetPass(pass, 0, true), nullptr) << "pass " << pass;
        return Drain();
    }
    GfxDisplayList* Recording(int pass) const
    {
        const auto& cached = material->GetCachedSubShaders();
        // The cache has no entry for a pass until it has grown to that index. Null therefore means
        // either no entry or an entry without a recording. The pointer returned carries no
        // reference of its own.
        if (cached.empty() || (int)cached[0].passes.size() <= pass)
            return nullptr;
        return cached[0].passes[(size_t)pass].displayList;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        // Compares whole lines, so a colour that merely begins with the expected text does not
        // count.
        for (const std::string& each : lines)
            if (each == line)
                return true;
        return false;
    }

    Shader* shader = nullptr;
    Material* material = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    ShaderKeywordSet m_SavedKeywords;
    bool m_Started = false;
};
}

TEST_F(MaterialPassClientTest, APassRecordedOnceReplaysWithTheGlobalValuesOfEachCall)
{
    for (const ClientMode& mode : kRecordingClientModes)
    {
        StartMode(mode.flags);
        Tintcraft::g_GlobalProperties->SetVector(FastPropertyName("_CacheGlobalTint"), 0.25f, 0.5f, 0.0f, 1.0f);
        const std::vector<std::string> first = Set(kGlobalColorPass);
        EXPECT_TRUE(Has(first, "SetColor 0.25,0.5,0,1")) << mode.name;
        // Remembered to be compared with the cache entry after the global has changed.
        GfxDisplayList* recorded = Recording(kGlobalColorPass);
        ASSERT_NE(recorded, nullptr) << mode.name;

        EXPECT_EQ(Set(kGlobalColorPass), first) << mode.name << ": the replay sends what the pass sent";
        Tintcraft::g_GlobalProperties->SetVector(FastPropertyName("_CacheGlobalTint"), 0.0f, 0.0f, 0.75f, 1.0f);
        const std::vector<std::string> patched = Set(kGlobalColorPass);
        // The list was recorded while the global was (0.25, 0.5, 0, 1), yet the replay sends the
        // new value: a recording must not freeze global values.
        EXPECT_TRUE(Has(patched, "SetColor 0,0,0.75,1")) << mode.name;
        // Only the value may differ; a replay with extra or missing commands would change the
        // count.
        EXPECT_EQ(patched.size(), first.size()) << mode.name;
        EXPECT_EQ(Recording(kGlobalColorPass), recorded) << mode.name << ": replayed, not recorded again";
        EndMode();
    }
}

TEST_F(MaterialPassClientTest, AMaterialChangeRecordsThePassAgainWithItsNewValue)
{
    for (const ClientMode& mode : kRecordingClientModes)
    {
        StartMode(mode.flags);
        EXPECT_TRUE(Has(Set(kMaterialColorPass), "SetColor 1,0,0,1")) << mode.name;
        ASSERT_NE(Recording(kMaterialColorPass), nullptr) << mode.name;
        // The first call recorded the pass and this one replays it; both must send the declared
        // red.
        EXPECT_TRUE(Has(Set(kMaterialColorPass), "SetColor 1,0,0,1")) << mode.name;

        // The setter makes the cached recording stale. Without that, the next call would replay
        // red.
        material->SetColor(FastPropertyName("_Tint"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_TRUE(Has(Set(kMaterialColorPass), "SetColor 0,1,0,1")) << mode.name;
        // Checks that the change did not merely make the pass fall back to being applied directly;
        // the call after it then replays the new list.
        ASSERT_NE(Recording(kMaterialColorPass), nullptr) << mode.name << ": recorded again";
        EXPECT_TRUE(Has(Set(kMaterialColorPass), "SetColor 0,1,0,1")) << mode.name;
        EndMode();
    }
}

TEST_F(MaterialPassClientTest, APassThatCannotBeRecordedIsAppliedEveryTime)
{
    for (const ClientMode& mode : kRecordingClientModes)
    {
        StartMode(mode.flags);
        // Once first: the state objects it makes are made only then.
        Set(kUnrecordablePass);
        const std::vector<std::string> once = Set(kUnrecordablePass);
        // Without this check, two empty traces would pass the comparison below.
        EXPECT_FALSE(once.empty()) << mode.name;
        EXPECT_EQ(Set(kUnrecordablePass), once) << mode.name;
        EXPECT_EQ(Recording(kUnrecordablePass), nullptr) << mode.name;
        // The attempt to record must be closed even though it yields no list, or the device would
        // go on recording the commands that follow.
        EXPECT_FALSE(device->IsRecording()) << mode.name;
        EndMode();
    }
}

TEST_F(MaterialPassClientTest, TheRecordingsAndTheirMemoryGoWithTheMaterial)
{
    for (const ClientMode& mode : kRecordingClientModes)
    {
        StartMode(mode.flags);
        // Another material's recordings first: the passes' state objects and the client's
        // recording buffer are made once and kept, before the count.
        Material* first = Material::CreateMaterial(*shader, 0);
        first->SetPass(kMaterialColorPass, 0, true);
        first->SetPass(kGlobalColorPass, 0, true);
        DestroySingleObject(first);
        // Lets the releases of the first material's lists finish before the allocations are
        // counted.
        Drain();
        // The two labels are added up so that memory of the device and of its threaded client are
        // both covered.
        const int allocations = GetMemoryManager().GetAllocCount(kMemGfxDevice) + GetMemoryManager().GetAllocCount(kMemGfxThread);
        Set(kMaterialColorPass);
        Set(kGlobalColorPass);
        GfxDisplayList* recorded = Recording(kGlobalColorPass);
        ASSERT_NE(recorded, nullptr) << mode.name;
        // A second reference beside the one the cache entry holds. Destroying the material must
        // bring the count from 2 to 1 and leave the list alive for the call below.
        recorded->AddRef();
        DestroySingleObject(material);
        material = nullptr;
        EXPECT_EQ(recorded->GetRefCount(), 1) << mode.name << ": the destroyed material let its recordings go";
        // Called after its material went: the list holds what it replays.
        recorded->Call();
        // Gives up the last reference, which frees the list. The drain after it lets pending work
        // finish before the count is compared.
        recorded->Release();
        Drain();
        EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemGfxDevice) + GetMemoryManager().GetAllocCount(kMemGfxThread), allocations) << mode.name;
        EndMode();
    }
}
