// Per-object set-up: lightmap keywords, textures, scale-and-offset and matrix; the pass filter
// under soft vegetation; and shader warm-up, which draws each pass and program once.
#include "Runtime/Filters/ObjectRenderSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/ShaderWarmup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Runs SetupObjectLightmaps against a recording device and reads the results back from that
// device's builtin values and the global keyword set. Both outlive a single call, so each test
// first puts in values that a correct call must replace or leave alone.
class LightmapSetupTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        // The recording device is installed before the builtin textures and the two test textures
        // are made, so all of them are created on it.
        GameObjectFixture::SetUp();
        SetGfxDevice(&device);
        builtintex::ResetBuiltinTextureStateForTests();
        builtintex::GenerateBuiltinTextures();
        // SetupObjectLightmaps changes the global keywords, so a copy is kept here and written
        // back in TearDown.
        m_SavedKeywords = g_ShaderKeywords;
        settings = static_cast<LightmapSettings*>(CreateGameManager(kLightmapSettingsClassID));
        color = NewTexture();
        indirect = NewTexture();
    }

    void TearDown() override
    {
        // The settings go before the textures they refer to, and the device is taken away only
        // after all of them are destroyed.
        DestroySingleObject(settings);
        dynamic_array<Object*, alignof(Object*)> textures(kMemTempAlloc);
        // The textures are collected into a list first, so nothing is destroyed while the lookup
        // is still running.
        Object::FindObjectsOfType(kTextureClassID, &textures, false);
        for (Object* texture : textures)
            DestroySingleObject(texture);
        builtintex::ResetBuiltinTextureStateForTests();
        g_ShaderKeywords = m_SavedKeywords;
        SetGfxDevice(nullptr);
        GameObjectFixture::TearDown();
    }

    // The upload matters: SetupObjectLightmaps takes a main texture ID of 0 to mean that there is
    // no lightmap.
    Texture2D* NewTexture()
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        texture->UploadToGfxDevice();
        return texture;
    }

    // Lightmap 0 has both textures, lightmap 1 only the main one, lightmap 2 none.
    void UseLightmaps(int mode)
    {
        // Entries 0 and 1 share the main texture, so only the indirect slot tells a test which of
        // them was used.
        LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
        LightmapData both;
        both.m_Lightmap = color;
        both.m_IndirectLightmap = indirect;
        LightmapData mainOnly;
        mainOnly.m_Lightmap = color;
        lightmaps.push_back(both);
        lightmaps.push_back(mainOnly);
        lightmaps.push_back(LightmapData());
        settings->SetLightmaps(lightmaps);
        settings->SetLightmapsMode(mode);
    }

    // Lists the enabled keywords in a fixed order, for example "LIGHTMAP_ON DIRLIGHTMAP_OFF". A
    // pair left with both halves on shows up as an extra name. Looking them up by name also ties
    // the numbers hard-coded in the set-up to the keyword table.
    static std::string Keywords()
    {
        std::string text;
        for (const char* name : { "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON" })
            if (g_ShaderKeywords.IsEnabled(keywords::Create(name)))
                text += std::string(text.empty() ? "" : " ") + name;
        return text;
    }

    BuiltinShaderParamValues& Values() { return device.GetBuiltinParamValues(); }
    TextureID Bound(BuiltinShaderTexEnvParam param) { return Values().GetTexEnvParam(param).GetTextureID(); }

    // The global device pointer refers to this member, so TearDown clears it before the fixture is
    // destroyed.
    RecordingGfxDevice device;
    LightmapSettings* settings = nullptr;
    Texture2D* color = nullptr;
    Texture2D* indirect = nullptr;

private:
    ShaderKeywordSet m_SavedKeywords;
};
}

// Four indexes take the early return: 3, 254 and 255 fail the size test against three lightmaps,
// and 2 is in range but has no main texture.
TEST_F(LightmapSetupTest, ObjectsWithoutAUsableLightmapTurnTheOffKeywordsOnAndLeaveTheTexturesAlone)
{
    UseLightmaps(LightmapSettings::kDirectionalLightmapsMode);
    const struct
    {
        const char* name;
        unsigned int index;
    } cases[] = {
        { "the lightmap count", 3 },
        { "the lightmap without a main texture", 2 },
        { "lit through a terrain", 254 },
        { "no lightmap", 255 },
    };
    for (const auto& row : cases)
    {
        // The opposite keywords are turned on first, so the check fails if the set-up only enables
        // the off keywords and does not clear these.
        g_ShaderKeywords.Enable(keywords::Create("LIGHTMAP_ON"));
        g_ShaderKeywords.Enable(keywords::Create("DIRLIGHTMAP_ON"));
        // The nines differ from the vector passed in below, so they survive only if the call
        // leaves the vector alone.
        Values().SetVectorParam(kShaderVecLightmapST, Vector4f(9, 9, 9, 9));
        const TextureID before = Bound(kShaderTexEnvLightmap);
        EXPECT_FALSE(SetupObjectLightmaps(*settings, row.index, Vector4f(1, 2, 3, 4), true)) << row.name;
        EXPECT_EQ(Keywords(), "LIGHTMAP_OFF DIRLIGHTMAP_OFF") << row.name;
        EXPECT_EQ(Bound(kShaderTexEnvLightmap), before) << row.name;
        EXPECT_EQ(Values().GetVectorParam(kShaderVecLightmapST), Vector4f(9, 9, 9, 9)) << row.name;
    }
}

// Covers the three lightmap modes, the black fallback for the second and third slots, and the
// optional matrix.
TEST_F(LightmapSetupTest, LightmappedObjectsBindTheirTexturesWithBlackForTheMissingOnes)
{
    const TextureID black = builtintex::GetBlackTextureID();
    // A black ID of 0 could not be told from an empty slot, and the fallback checks below would
    // prove nothing.
    ASSERT_NE(black, 0u);
    const struct
    {
        const char* name;
        int mode;
        unsigned int index;
        bool setMatrix;
        const char* keywords;
        // The ID expected in the second slot: the entry's own indirect texture, or black when it
        // has none.
        TextureID indirect;
    } cases[] = {
        { "directional, both textures", LightmapSettings::kDirectionalLightmapsMode, 0, false, "LIGHTMAP_ON DIRLIGHTMAP_ON", indirect->GetTextureID() },
        { "dual, main texture only", LightmapSettings::kDualLightmapsMode, 1, true, "LIGHTMAP_ON DIRLIGHTMAP_OFF", black },
        { "single, both textures", LightmapSettings::kSingleLightmapsMode, 0, true, "LIGHTMAP_ON DIRLIGHTMAP_OFF", indirect->GetTextureID() },
    };
    const Vector4f scaleOffset(0.5f, 0.25f, 0.125f, 0.75f);
    for (const auto& row : cases)
    {
        UseLightmaps(row.mode);
        // Both directional keywords start enabled, so whichever one the mode selects, the other
        // has to be cleared.
        g_ShaderKeywords.Enable(keywords::Create("LIGHTMAP_OFF"));
        g_ShaderKeywords.Enable(keywords::Create("DIRLIGHTMAP_OFF"));
        g_ShaderKeywords.Enable(keywords::Create("DIRLIGHTMAP_ON"));
        // Resetting the matrix makes each row independent of the one before: a row without
        // setMatrix must find the identity still there.
        Values().SetMatrixParam(kShaderMatLightmapMatrix, Matrix4x4f::identity);
        // The third slot starts with a real texture, so finding black there afterwards shows that
        // it was overwritten.
        Values().GetWritableTexEnvParam(kShaderTexEnvLightmapThird).SetTextureInfo(color->GetTextureID(), kTexDim2D, nullptr, nullptr);

        EXPECT_TRUE(SetupObjectLightmaps(*settings, row.index, scaleOffset, row.setMatrix)) << row.name;
        EXPECT_EQ(Keywords(), row.keywords) << row.name;
        EXPECT_EQ(Bound(kShaderTexEnvLightmap), color->GetTextureID()) << row.name;
        EXPECT_EQ(Bound(kShaderTexEnvLightmapInd), row.indirect) << row.name;
        EXPECT_EQ(Bound(kShaderTexEnvLightmapThird), black) << row.name << ": the third lightmap is never stored";
        EXPECT_EQ(Values().GetVectorParam(kShaderVecLightmapST), scaleOffset) << row.name;

        // The expected matrix is built by row and column while the set-up writes raw elements.
        // Comparing all 16 elements ties the two together: row 0, column 3 must be element 12.
        Matrix4x4f expected = Matrix4x4f::identity;
        if (row.setMatrix)
        {
            expected.Get(0, 0) = 0.5f;
            expected.Get(1, 1) = 0.25f;
            expected.Get(0, 3) = 0.125f;
            expected.Get(1, 3) = 0.75f;
        }
        const Matrix4x4f& matrix = Values().GetMatrixParam(kShaderMatLightmapMatrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(matrix.m_Data[i], expected.m_Data[i]) << row.name << " element " << i;
    }
}

namespace
{
// The shader tests' device, handing out a 60-byte-a-vertex chunk and logging what it draws
// together with the keywords the draw ran under.
class WarmupDevice : public StateRecordingDevice
{
public:
    // Stands in for the dynamic vertex buffer: it gives out memory owned by the device and writes
    // each call to the trace, where the tests read the order and arguments.
    class ChunkVBO : public DynamicVBO
    {
    public:
        explicit ChunkVBO(WarmupDevice& owner) : m_Owner(owner) {}
        bool GetChunk(unsigned int channels, unsigned int vertices, unsigned int indices, RenderMode mode, void** outVertices, void** outIndices) override
        {
            // The request is logged before it can be refused, so a refused chunk still leaves a
            // line in the trace.
            m_Owner.Record(Format("GetChunk %u %u %u %d", channels, vertices, indices, (int)mode));
            if (m_Owner.refuseChunk)
                return false;
            // The non-zero fill shows whether the caller really clears its vertices: three of them
            // take 3 * 60 = 180 bytes. The pointer handed out is good until the next chunk resizes
            // the vector.
            m_Owner.chunk.assign(vertices * 60, 0xCD);
            *outVertices = m_Owner.chunk.data();
            *outIndices = nullptr;
            return true;
        }
        // Releasing only logs; the bytes stay in place so that a test can inspect them after the
        // warm-up has returned.
        void ReleaseChunk(unsigned int vertices, unsigned int indices) override { m_Owner.Record(Format("ReleaseChunk %u %u", vertices, indices)); }
        // The keywords are read at the moment of the draw, which shows the variant it ran under
        // even though the caller restores them later.
        void DrawChunk(const ChannelAssigns&) override
        {
            std::string line = "DrawChunk";
            for (const char* name : { "RED", "GREEN", "BLUE" })
                if (g_ShaderKeywords.IsEnabled(keywords::Create(name)))
                    line += std::string(" ") + name;
            m_Owner.Record(line);
        }

    private:
        WarmupDevice& m_Owner;
    };

    DynamicVBO& GetDynamicVBO() override { return m_Chunks; }

    std::vector<uint8_t> chunk;
    bool refuseChunk = false;

private:
    // The chunk buffer only stores the reference to its owner here, so it does not matter that the
    // device is still being constructed.
    ChunkVBO m_Chunks{ *this };
};

// Gives shader tests a recording device, an empty keyword set and a quality manager. The shader
// helpers and the Start and Finish calls come from ShaderAssetWorld.
class ShaderSetupTest : public testing::Test, protected ShaderAssetWorld
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        // The capabilities are global, so they are saved before the change and restored in
        // TearDown.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        m_SavedKeywords = g_ShaderKeywords;
        // Starting with no keywords enabled keeps leftovers from other tests out of the logged
        // draws.
        g_ShaderKeywords.Reset();
        Start();
        quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
        // GetCurrentRenderOptions finds the quality settings through the manager context, so
        // without this it would report no options.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }

    void TearDown() override
    {
        // The context lets go of the manager before it is destroyed, so no lookup can return a
        // dead object.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(quality);
        Finish();
        g_ShaderKeywords = m_SavedKeywords;
        gGraphicsCaps = m_SavedCaps;
        SetGfxDevice(nullptr);
    }

    // Returns the trace lines that begin with the given text, in the order they were logged.
    // "DrawChunk" therefore also matches "DrawChunk RED".
    std::vector<std::string> Lines(const char* start) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : device.trace)
            if (line.compare(0, strlen(start), start) == 0)
                lines.push_back(line);
        return lines;
    }

    WarmupDevice device;
    QualitySettings* quality = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    ShaderKeywordSet m_SavedKeywords;
};
}

TEST_F(ShaderSetupTest, APassRequiringSoftVegetationDrawsOnlyWhenTheQualityLevelHasIt)
{
    Shader* shader = NewShader(R"(Shader "Grass" { SubShader {
        Pass { }
        Pass { Tags { "RequireOptions" = "SoftVegetation" } }
    } })");
    // Without a runtime shader every pass is refused, and the checks for false below would pass
    // for the wrong reason.
    ASSERT_NE(shader->GetShader(), nullptr);

    quality->SetSoftVegetation(false);
    EXPECT_EQ(GetCurrentRenderOptions(), 0);
    EXPECT_TRUE(CheckShouldRenderPass(0, *shader));
    EXPECT_FALSE(CheckShouldRenderPass(1, *shader));

    quality->SetSoftVegetation(true);
    EXPECT_EQ(GetCurrentRenderOptions(), kRenderOptionSoftVegetation);
    EXPECT_TRUE(CheckShouldRenderPass(0, *shader));
    EXPECT_TRUE(CheckShouldRenderPass(1, *shader));

    // The option is on at this point, so only the index can be what rejects these passes.
    EXPECT_FALSE(CheckShouldRenderPass(2, *shader)) << "a pass index past the end";
    EXPECT_FALSE(CheckShouldRenderPass(-1, *shader));
}

// Four draws are expected: one for the plain pass, which "Lit" reuses without a second draw, and
// three for the fragment variants of "Lit".
TEST_F(ShaderSetupTest, WarmupDrawsEachVariantOfEachProgramOnceAndRestoresWhatItChanged)
{
    // "Base" has a plain pass; "Lit" draws its fragment program's three variants (more than the
    // vertex program's two), shares "Base"'s pass through UsePass and shares its own program
    // with a second pass.
    NewShader(R"(Shader "Base" { SubShader { Pass { Name "Plain" } } })");
    NewShader(R"(Shader "Lit" { SubShader {
        Pass {
            Program "vp" { SubProgram { Keywords { "RED" } "vertex red" } SubProgram { Keywords { "GREEN" } "vertex green" } }
            Program "fp" { SubProgram { Keywords { "RED" } "red" } SubProgram { Keywords { "GREEN" } "green" } SubProgram { Keywords { "BLUE" } "blue" } }
        }
        UsePass "Base/PLAIN"
    } })");
    // This shader is expected to stay out of the warm-up: the log line below counts only "Base"
    // and "Lit".
    WaitingShader("Waiting", R"(Shader "Waiting" { SubShader { Pass { } } })");

    // One keyword and a moved view matrix are set beforehand, so that the checks at the end can
    // tell restored state from default state.
    g_ShaderKeywords.Enable(keywords::Create("SHADOWS_SOFT"));
    const ShaderKeywordSet keywordsBefore = g_ShaderKeywords;
    Matrix4x4f view = Matrix4x4f::identity;
    view.m_Data[12] = 5.0f;
    device.SetViewMatrix(view.GetPtr());
    // Drops what the set-up logged, leaving only the warm-up's own calls to be counted.
    device.trace.clear();

    TestLogCapture log;
    WarmupAllShaders();

    // Channels 63, three vertices, no indices, mode 1. The single line also shows that one chunk
    // serves all the draws.
    const std::vector<std::string> chunk = { "GetChunk 63 3 0 1" };
    EXPECT_EQ(Lines("GetChunk"), chunk);
    const std::vector<std::string> release = { "ReleaseChunk 3 0" };
    EXPECT_EQ(Lines("ReleaseChunk"), release);
    EXPECT_EQ(device.chunk, std::vector<uint8_t>(180, 0)) << "the three vertices are zeroed";

    // Sorting keeps the test from depending on the order in which shaders and variants are drawn.
    std::vector<std::string> draws = Lines("DrawChunk");
    std::sort(draws.begin(), draws.end());
    const std::vector<std::string> expected = { "DrawChunk", "DrawChunk BLUE", "DrawChunk GREEN", "DrawChunk RED" };
    EXPECT_EQ(draws, expected) << "the shared pass once, the fragment variants once each";
    EXPECT_EQ(log.Count("Shader warmup: 2 shaders 4 combinations"), 1) << log.Text();

    EXPECT_EQ(g_ShaderKeywords.GetMask(), keywordsBefore.GetMask());
    EXPECT_EQ(Matrix4x4f(device.GetViewMatrix()).m_Data[12], 5.0f) << "the matrices are put back";
}

// When the device refuses the chunk, the warm-up must end without a draw and without its summary
// line.
TEST_F(ShaderSetupTest, WarmupWithoutAChunkDrawsAndPrintsNothing)
{
    NewShader(R"(Shader "Base" { SubShader { Pass { } } })");
    device.refuseChunk = true;
    TestLogCapture log;
    WarmupAllShaders();
    EXPECT_TRUE(Lines("DrawChunk").empty());
    EXPECT_FALSE(log.Contains("Shader warmup"));
}
