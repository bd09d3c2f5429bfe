// Tests of the LightProbes and LightmapSettings internal calls: the coefficient array measured
// before the asset, interpolation with and without cells, the asset's arrays and the length a
// new set of coefficients must have; lightmaps set from script objects (null list, null element,
// a texture that is not a Texture2D) and read as new objects, the mode, the baked colour space
// and the level's probes.
#include "bindings/BindingTestEnvironment.h"

#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightProbesTestFixture.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Utilities/Word.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

namespace LightmapBindingsTests
{
using SettingsScripts::CallText;
using SettingsScripts::Wrap;

namespace
{
// The stored form of a probe asset: its name, then its arrays.
struct StoredProbes
{
    // MakeProbes has a real LightProbes read the bytes written from this struct, so the name and
    // the arrays must be laid out exactly as that class reads them.
    KorvaStr m_Name;
    LightProbeData data { kMemTempAlloc };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        // Written straight into the same stream after the name, with no wrapper of its own around
        // the arrays.
        data.Transfer(transfer);
    }
};

// Gives each test its own LightmapSettings, placed in the manager context so that script calls and
// the test's direct reads through m_Settings meet the same object.
class LightmapBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test goes on to call
        // into a script image that did not load.
        ASSERT_NE(nullptr, SettingsScripts::Image());
        m_Settings = m_Objects.Make<LightmapSettings>();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings);
    }
    // Runs before the fixture's members are destroyed, so the context no longer points at
    // m_Settings by the time m_Objects goes away.
    void TearDown() override { SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr); }

    // Builds the asset by the loading route: the stored form becomes bytes, the bytes fill a new
    // LightProbes, and AwakeFromLoad follows as it would for an asset read from disk.
    LightProbes* MakeProbes(StoredProbes& stored)
    {
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
        LightProbes* probes = m_Objects.Make<LightProbes>();
        // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that
        // returns a value; a failed read is reported and the asset is still returned.
        EXPECT_TRUE(SerializeTest::ReadFromBytes<false>(*probes, bytes));
        probes->AwakeFromLoad(kAwakeLoadedFromDisk);
        return probes;
    }

    // Probes at (0, 0, 0) and (1, 2, 3) with coefficient i of probe p being 100 p + i, no cells.
    LightProbes* MakeTwoProbes()
    {
        StoredProbes stored;
        stored.m_Name = "Pair";
        stored.data.positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
        stored.data.positions.push_back(Vector3f(1.0f, 2.0f, 3.0f));
        for (int probe = 0; probe < 2; ++probe)
        {
            LightProbeCoefficients coefficients;
            // The values make every slot recognisable. In the flat array scripts see, index 28 is
            // probe 1, coefficient 1 (28 = 27 + 1), which holds 100 * 1 + 1 = 101.
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                coefficients.sh[i] = 100.0f * probe + i;
            stored.data.coefficients.push_back(coefficients);
        }
        return MakeProbes(stored);
    }

    // The name is what the script side prints, so it tells textures apart in the expected strings.
    Texture2D* MakeTexture(const char* name)
    {
        Texture2D* texture = m_Objects.Make<Texture2D>();
        texture->SetName(name);
        return texture;
    }

    // The length goes in by address, as the runtime's invoke expects for value types, while
    // objects go in as their wrappers. The answer is text: the exception or "none", then the first
    // and last coefficient.
    std::string Interpolate(LightProbes* probes, int length, Object* renderer = nullptr)
    {
        return CallText("LightmapCases", "Interpolate", { Wrap(probes), &length, Wrap(renderer) });
    }

    SettingsScripts::MadeObjects m_Objects;
    LightmapSettings* m_Settings = nullptr;
};
}

// The array is measured first: even a missing asset answers a wrong length with the argument
// exception.
TEST_F(LightmapBindings, InterpolationNeedsExactly27Coefficients)
{
    LightProbes* probes = MakeTwoProbes();
    // A raised exception leaves first and last at 9, whereas the accepted length below turns both
    // into 0; that difference shows a refused call wrote nothing there.
    EXPECT_EQ("ArgumentException:Coefficients array must have 9*3 elements;first=9;last=9", Interpolate(probes, 26));
    EXPECT_EQ("ArgumentException:Coefficients array must have 9*3 elements;first=9;last=9", Interpolate(probes, 28));
    EXPECT_EQ("ArgumentException:Coefficients array must have 9*3 elements", CallText("LightmapCases", "InterpolateNull", { Wrap(probes) }));
    // No cells: nothing to blend, every coefficient zero.
    EXPECT_EQ("none;first=0;last=0", Interpolate(probes, 27));

    LightProbes* gone = MakeTwoProbes();
    // The wrapper is taken while the asset still lives, so that after the destruction the script
    // holds a reference to something that no longer exists.
    MonoObject* goneWrapper = Wrap(gone);
    DestroySingleObject(gone);
    EXPECT_EQ("ArgumentException:Coefficients array must have 9*3 elements", CallText("LightmapCases", "InterpolateNull", { goneWrapper }));
    const int length = 27;
    // With the right length the array check passes, and only then does the missing asset surface
    // as a NullReferenceException.
    EXPECT_EQ("NullReferenceException;first=9;last=9", CallText("LightmapCases", "Interpolate", { goneWrapper, const_cast<int*>(&length), nullptr }));
}

// The linear field the grid's probes sample, at the cube's centre; the renderer keeps the cell.
TEST_F(LightmapBindings, InterpolationBlendsTheCellsProbesAndTheRendererKeepsTheCell)
{
    StoredProbes stored;
    stored.m_Name = "Cube";
    LightProbesTest::BuildGrid(stored.data, 1, 1, 1);
    LightProbes* probes = MakeProbes(stored);
    // Without cells the result would be all zeros, as in the test above, and the blend would not
    // be exercised.
    ASSERT_GT(probes->GetTetrahedraCount(), 0);
    // Made directly rather than through m_Objects, so this test has to destroy it itself at the
    // end.
    Renderer* renderer = static_cast<Renderer*>(Object::Produce(kMeshRendererClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    const Vector3f centre(0.5f, 0.5f, 0.5f);
    // A weighted blend of the corners reproduces a linear field exactly, so the expected numbers
    // are the field's own values at the centre. Index 26 is the last of the 27 coefficients.
    EXPECT_EQ(Format("none;first=%g;last=%g", LightProbesTest::LinearField(0, centre), LightProbesTest::LinearField(26, centre)), Interpolate(probes, 27, renderer));
    // Together the two bounds say that the stored number is a valid cell index of this asset.
    EXPECT_GE(renderer->GetLastLightProbeTetIndex(), 0);
    EXPECT_LT(renderer->GetLastLightProbeTetIndex(), probes->GetTetrahedraCount());
    DestroySingleObject(renderer);
}

TEST_F(LightmapBindings, TheAssetsArraysAreCopiedOut)
{
    LightProbes* probes = MakeTwoProbes();
    // Two probes of 27 coefficients give 54, and c28 is 101 because flat index 28 falls on probe
    // 1, coefficient 1.
    EXPECT_EQ("count=2;cells=0;coefficients=54;c28=101;positions=2;p1=(1,2,3)", CallText("LightmapCases", "Describe", { Wrap(probes) }));
}

TEST_F(LightmapBindings, NewCoefficientsMustCoverEveryProbe)
{
    LightProbes* probes = MakeTwoProbes();
    // With two probes only 2 * 27 = 54 is accepted. The length -1 stands for a null array, and the
    // accepted row comes last so that its values are the ones left to check.
    const struct { const char* name; int length; const char* outcome; } rows[] = {
        { "one short", 53, "ArgumentException:Coefficients array must have probeCount*9*3 elements" },
        { "one probe's", 27, "ArgumentException:Coefficients array must have probeCount*9*3 elements" },
        { "null", -1, "ArgumentException:Coefficients array must have probeCount*9*3 elements" },
        { "both probes'", 54, "none" },
    };
    for (const auto& row : rows)
    {
        // Each row offers its own length as the coefficient value, so the 54 found afterwards
        // identifies the row that was stored.
        float value = (float)row.length;
        int length = row.length;
        EXPECT_EQ(row.outcome, CallText("LightmapCases", "SetCoefficients", { Wrap(probes), &length, &value })) << row.name;
    }
    EXPECT_EQ(54.0f, probes->GetData().coefficients[1].sh[1]);
}

TEST_F(LightmapBindings, LightmapsSetFromScriptObjects)
{
    Texture2D* far = MakeTexture("Far");
    Texture2D* near = MakeTexture("Near");
    int count = 2;
    // Index of the element to leave null in the script's array; -1 leaves none.
    int nullAt = -1;
    EXPECT_EQ("none", CallText("LightmapCases", "SetLightmaps", { Wrap(far), Wrap(near), &count, &nullAt }));
    EXPECT_EQ("count=2;entry=Far/Near;entry=Far/Near", CallText("LightmapCases", "Lightmaps"));
    // The second texture of an entry must arrive as the indirect one, not merely under the right
    // name.
    EXPECT_EQ(near->GetTextureID(), m_Settings->GetLightmapTextures(1)->indirect);

    // A null element raises before anything changes.
    count = 3;
    nullAt = 1;
    // Far and Near are swapped in this call, so even a partial write of element 0 would show up as
    // Near/Far in the next line.
    EXPECT_EQ("NullReferenceException:(null)", CallText("LightmapCases", "SetLightmaps", { Wrap(near), Wrap(far), &count, &nullAt }));
    EXPECT_EQ("count=2;entry=Far/Near;entry=Far/Near", CallText("LightmapCases", "Lightmaps"));

    // A missing texture reads as null.
    count = 1;
    nullAt = -1;
    EXPECT_EQ("none", CallText("LightmapCases", "SetLightmaps", { nullptr, Wrap(near), &count, &nullAt }));
    EXPECT_EQ("count=1;entry=null/Near", CallText("LightmapCases", "Lightmaps"));

    // A count of -1 passes a null array, which empties the list without raising.
    count = -1;
    EXPECT_EQ("none", CallText("LightmapCases", "SetLightmaps", { Wrap(far), Wrap(near), &count, &nullAt }));
    EXPECT_EQ("count=0", CallText("LightmapCases", "Lightmaps"));
    EXPECT_EQ(0u, m_Settings->GetLightmaps().size());
}

// A Texture2D wrapper whose instance ID names a render texture: stored as no texture.
TEST_F(LightmapBindings, AReferenceToAnotherKindOfTextureIsStoredAsNone)
{
    RenderTexture* renderTexture = m_Objects.Make<RenderTexture>();
    // Creates the object without running a constructor, so the wrapper has no native texture until
    // the instance ID is set by hand.
    MonoObject* disguised = scripting_object_new(ServiceScripts::EngineClass("Texture2D"));
    ASSERT_NE(nullptr, disguised);
    Scripting::SetInstanceIDOnScriptingWrapper(disguised, renderTexture->GetInstanceID());
    Texture2D* near = MakeTexture("Near");
    int count = 1;
    int nullAt = -1;
    EXPECT_EQ("none", CallText("LightmapCases", "SetLightmaps", { disguised, Wrap(near), &count, &nullAt }));
    ASSERT_EQ(1u, m_Settings->GetLightmaps().size());
    // Instance ID 0 means no object. Only the mismatched slot is dropped; the other texture of the
    // same entry is kept, as the next line checks.
    EXPECT_EQ(0, m_Settings->GetLightmaps()[0].m_Lightmap.GetInstanceID());
    EXPECT_EQ(near->GetInstanceID(), m_Settings->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID());
}

TEST_F(LightmapBindings, EveryReadGivesNewObjects)
{
    Texture2D* far = MakeTexture("Far");
    Texture2D* other = MakeTexture("Other");
    int count = 1;
    int nullAt = -1;
    CallText("LightmapCases", "SetLightmaps", { Wrap(far), nullptr, &count, &nullAt });
    EXPECT_EQ("sameArray=false;sameEntry=false;far=Far", CallText("LightmapCases", "ReadsAreCopies", { Wrap(other) }));
    // The native side is checked too: the script was handed Other, yet the stored entry still
    // names Far.
    EXPECT_EQ(far->GetInstanceID(), m_Settings->GetLightmaps()[0].m_Lightmap.GetInstanceID());
}

// The mode is stored as given; the baked colour space stays the bake's.
TEST_F(LightmapBindings, TheModeIsStoredAndTheBakedColorSpaceKept)
{
    // An arbitrary number, used to show that the value comes back unchanged both through the
    // script and from the native settings.
    int mode = 7;
    int colorSpace = 1;
    // The script passes 1 for the colour space and still reads 0.
    EXPECT_EQ("mode=7;colorSpace=0", CallText("LightmapCases", "ModeAndColorSpace", { &mode, &colorSpace }));
    EXPECT_EQ(7, m_Settings->GetLightmapsMode());
}

TEST_F(LightmapBindings, TheLevelsProbesAreSetAndCleared)
{
    LightProbes* probes = MakeTwoProbes();
    EXPECT_EQ("Pair", CallText("LightmapCases", "SceneProbes", { Wrap(probes) }));
    EXPECT_EQ(probes, m_Settings->GetLightProbes());
    // Passing null replaces the probes set just before, so this also covers clearing a value that
    // was present.
    EXPECT_EQ("null", CallText("LightmapCases", "SceneProbes", { nullptr }));
    EXPECT_EQ(nullptr, m_Settings->GetLightProbes());
}
}
