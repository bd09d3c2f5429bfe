// Tests of the shader, material, compute and drawing internal calls that need no device: every one
// refuses another thread, global keywords switch their bit while the keyword table has room, and
// the property block keeps, reads, clears and releases its values as scripts expect.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "bindings/Graphics/GraphicsScriptsTestUtility.h"
#include "bindings/Graphics/MonoMaterialPropertyBlock.h"

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace GraphicsBindingsTests
{
using GraphicsScripts::Call;
using GraphicsScripts::CallText;
using GraphicsScripts::Wrap;

namespace
{
MonoMaterialPropertyBlock* NativeBlock(MonoObject* block)
{
    return ScriptingObjectWithIntPtrField<MonoMaterialPropertyBlock>(block).GetPtr();
}

// Textures get their device ID, and join the registry that GetTexture reads, on a device.
class PropertyBlockBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GraphicsScripts::Image());
        SetGfxDevice(&m_Device);
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    RecordingGfxDevice m_Device;
};
}

TEST_F(PropertyBlockBindings, ReadsTheFirstEntryOfTheShapeAndDefaultsForTheRest)
{
    EXPECT_EQ("twice=1.5;vector=(1,2,3,4);matrix=(2,3,4,5);vectorOfFloat=(0,0,0,0);floatOfVector=0;"
              "absentFloat=0;absentVector=(0,0,0,0);absentMatrix=identity",
        CallText("PropertyBlockCases", "Values"));

    MonoObject* twice = Call("PropertyBlockCases", "Twice");
    const MonoMaterialPropertyBlock* native = NativeBlock(twice);
    ASSERT_NE(nullptr, native);
    ASSERT_EQ(2u, native->GetPropertyCount());
    EXPECT_EQ(2.5f, native->GetValues(native->GetProperty(1))[0]);
    EXPECT_EQ(1, native->refCount.load());

    EXPECT_EQ("twice=0;after=(9,9,9,9)", CallText("PropertyBlockCases", "Cleared"));
}

TEST_F(PropertyBlockBindings, TexturesAreFoundByTheirIDWhileTheyLive)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("Checker");
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->Apply(false, false);
    MonoObject* block = Call("PropertyBlockCases", "WithTexture", { Wrap(texture) });
    EXPECT_EQ("Checker;float=3", CallText("PropertyBlockCases", "TextureOf", { block }));
    DestroySingleObject(texture);
    EXPECT_EQ("null;float=3", CallText("PropertyBlockCases", "TextureOf", { block }));
}

TEST_F(PropertyBlockBindings, WithoutNativeDataOnlyTheTexturelessAddAndTheReleaseStayQuiet)
{
    LogRecorder log;
    EXPECT_EQ("nullTexture=none;addFloat=NullReferenceException;getMatrix=NullReferenceException;clear=NullReferenceException;destroy=none",
        CallText("PropertyBlockCases", "WithoutNativeBlock"));
    EXPECT_EQ(std::vector<std::string> { "Invalid argument for AddTexture()" }, log.ErrorLines());
}

// The script object holds one reference: making the block again gives that one back, and a second
// release (an explicit one before the finaliser's) finds the field cleared.
TEST_F(PropertyBlockBindings, InitAgainAndReleaseTwiceTouchTheReferenceOnce)
{
    MonoObject* block = Call("PropertyBlockCases", "Twice");
    MonoMaterialPropertyBlock* first = NativeBlock(block);
    first->Retain();
    Call("PropertyBlockCases", "Init", { block });
    EXPECT_EQ(1, first->refCount.load());
    ASSERT_NE(nullptr, NativeBlock(block));
    EXPECT_NE(first, NativeBlock(block));
    EXPECT_EQ(0u, NativeBlock(block)->GetPropertyCount());
    first->Release();

    EXPECT_EQ("first=none;second=none;afterwards=NullReferenceException", CallText("PropertyBlockCases", "DestroyTwice", { block }));
    EXPECT_EQ(nullptr, NativeBlock(block));
}
TEST(GraphicsBindings, EveryCallButTheBlockReleaseRefusesAnotherThreadNamingItself)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    LogRecorder log;
    // 19 Shader, 30 Material, 9 ComputeShader, 7 ComputeBuffer, 19 Graphics and 12 property block
    // calls; the block's release alone runs without the check, as its finaliser runs elsewhere.
    EXPECT_EQ("96 called", GraphicsScripts::CallText("ThreadCases", "OffMainThread"));
    int refusals = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        if (entry.message.find(" can only be called from the main thread.") != std::string::npos && (entry.mode & kError) != 0)
            ++refusals;
    EXPECT_EQ(95, refusals);
    EXPECT_EQ(95u, log.Entries().size());
}

// A keyword enabled once the table is full has no number any set holds.
TEST(ShaderBindings, GlobalKeywordsSwitchTheirBitUnlessTheTableIsFull)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    const ShaderKeywordSet saved = g_ShaderKeywords;
    g_ShaderKeywords.SetMask(0x5);
    Call("ShaderCases", "EnableGlobalKeyword", { MonoStringNew("SCRIPT_SWITCH") });
    const ShaderKeyword fitted = keywords::Create("SCRIPT_SWITCH");
    ASSERT_LT(fitted, kMaxShaderKeywords);
    EXPECT_EQ(0x5u | (uint64_t)1 << fitted, g_ShaderKeywords.GetMask());
    Call("ShaderCases", "DisableGlobalKeyword", { MonoStringNew("SCRIPT_SWITCH") });
    EXPECT_EQ(0x5u, g_ShaderKeywords.GetMask());

    for (int i = 0; keywords::Create(Format("FILLER_%d", i).c_str()) < kMaxShaderKeywords; ++i)
    {
    }
    g_ShaderKeywords.SetMask(~(uint64_t)0x5);
    Call("ShaderCases", "DisableGlobalKeyword", { MonoStringNew("ONE_TOO_MANY") });
    EXPECT_EQ(~(uint64_t)0x5, g_ShaderKeywords.GetMask());
    g_ShaderKeywords.SetMask(0x5);
    Call("ShaderCases", "EnableGlobalKeyword", { MonoStringNew("ONE_TOO_MANY") });
    EXPECT_EQ(0x5u, g_ShaderKeywords.GetMask());
    g_ShaderKeywords = saved;
    keywords::Cleanup();
    keywords::Initialize();
}
}
