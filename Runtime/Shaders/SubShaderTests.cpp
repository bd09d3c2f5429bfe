// Subshaders and the runtime shader: the queue names, linking on devices with and without a
// fixed-function path, shadow passes, the level-of-detail and rendering-path choices.
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::IntShader;
using Tintcraft::Pass;
using Tintcraft::SubShader;

namespace
{
// Checks subshaders both alone and through an owning IntShader, from queue parsing to linking and
// copying. The fixture's helpers build passes and tags by hand, and a test then calls PostLoad,
// IsSubShaderSupported or LinkShader and inspects the resulting fields. Device abilities are set
// through gGraphicsCaps before the call that reads them. Tags must likewise be in place before
// PostLoad, which derives the queue and shadow settings from them.
class SubShaderTest : public ShaderPassFixture
{
protected:
    // The level-of-detail test changes this global, so the largest int goes back in to keep the
    // limit from reaching later tests.
    void TearDown() override
    {
        Tintcraft::g_GlobalMaximumShaderLOD = 2147483647;
        ShaderPassFixture::TearDown();
    }

    // A new pass owned by the subshader; "unsupported" makes its state need subtract blending,
    // which the tests switch off.
    Pass& AddPass(SubShader& subShader, const char* lightMode, bool supported = true)
    {
        // The new pass starts with one reference, which AddPass hands to the subshader. The
        // returned Pass& is therefore valid only while some owner still holds the pass.
        Pass* pass = KORVA_NEW(Pass, kMemShader)(Pass::kPassNormal);
        if (lightMode != nullptr)
            Tag(*pass, "LightMode", lightMode);
        if (!supported)
            pass->GetState().m_BlendDesc.blendOp = Tintcraft::FloatVal(1.0f);
        subShader.AddPass(pass);
        return *pass;
    }
    // Writes the tag map directly, replacing an earlier value of the same tag; the change shows
    // only after the next PostLoad.
    static void TagSubShader(SubShader& subShader, const char* tag, const char* value) { subShader.m_Tags[Tintcraft::GetShaderTagID(KorvaStr(tag))] = Tintcraft::GetShaderTagID(KorvaStr(value)); }
};

TEST(SubShaderQueue, QueueNamesWithOffsets)
{
    struct Row
    {
        const char* text;
        bool parsed;
        int queue;
    };
    // "transparent-10" gives 3000 - 10 = 2990, and "AlphaTest 5" gives 2450 + 5 = 2455 because the
    // number parser skips the blank. "GeometryX" has a known name but no number after it, and
    // "Geo" is only part of a name.
    const Row rows[] = {
        { "Geometry+1", true, 2001 }, { "transparent-10", true, 2990 }, { "Overlay", true, 4000 }, { "AlphaTest 5", true, 2455 },
        { "Background", true, 1000 }, { "GeometryX", false, -7 }, { "Geo", false, -7 }, { "", false, -7 },
    };
    for (const Row& row : rows)
    {
        // A value no queue name produces, so the failing rows also prove that a failed parse
        // leaves the output untouched.
        int queue = -7;
        EXPECT_EQ(Tintcraft::ParseQueueAndOffset(row.text, queue), row.parsed) << row.text;
        EXPECT_EQ(queue, row.queue) << row.text;
    }
}

TEST_F(SubShaderTest, UndefinedQueueIsLoggedBySubShaderAndShader)
{
    IntShader shader;
    SubShader* subShader = KORVA_NEW(SubShader, kMemShader)();
    TagSubShader(*subShader, "Queue", "GeometryX");
    shader.AddSubShader(subShader);
    TestLogCapture log;
    shader.PostLoad();
    // Two messages are expected, one from the subshader and one from the shader, as both read the
    // tag.
    EXPECT_EQ(log.Count("Undefined Queue: 'GeometryX'"), 2);
    // The subshader keeps -1 for "no queue", while the shader falls back to 2000, the Geometry
    // value.
    EXPECT_EQ(subShader->m_RenderQueue, -1);
    EXPECT_EQ(shader.m_RenderQueue, 2000);
    EXPECT_EQ(shader.GetRenderQueue(0), 2000);

    // A second PostLoad must replace the fallback: 3000 + 5 = 3005.
    TagSubShader(*subShader, "Queue", "Transparent+5");
    shader.PostLoad();
    EXPECT_EQ(shader.GetRenderQueue(0), 3005);
}

TEST_F(SubShaderTest, ActiveSubShaderUnderTheGlobalMaximumLOD)
{
    struct Row
    {
        int maximum;
        int active;
    };
    // The subshaders have levels 300 and 200, in that order. A maximum of 250 rules out the first
    // and picks index 1, 300 admits the first, and 100 admits neither, which falls back to index
    // 0.
    const Row rows[] = { { 250, 1 }, { 100, 0 }, { 300, 0 } };
    for (const Row& row : rows)
    {
        IntShader shader;
        for (int lod : { 300, 200 })
        {
            SubShader* subShader = KORVA_NEW(SubShader, kMemShader)();
            subShader->m_LOD = lod;
            AddPass(*subShader, nullptr);
            shader.AddSubShader(subShader);
        }
        Tintcraft::g_GlobalMaximumShaderLOD = row.maximum;
        shader.PostLoad();
        EXPECT_EQ(shader.m_ActiveSubShader, row.active) << row.maximum;
        // The shader's own maximum of 150 lies below both levels, so index 0 is expected whatever
        // the global limit was.
        shader.SetMaximumShaderLOD(150);
        EXPECT_EQ(shader.m_ActiveSubShader, 0) << "own maximum below both";
    }
}

// A vertex subshader placed before a forward one wins, so only path 0 gets an index and the other
// two checked paths stay at -1.
TEST_F(SubShaderTest, PathChoicesAndTheTieBreak)
{
    IntShader shader;
    SubShader* vertexLit = KORVA_NEW(SubShader, kMemShader)();
    AddPass(*vertexLit, "Vertex");
    SubShader* forward = KORVA_NEW(SubShader, kMemShader)();
    AddPass(*forward, "ForwardBase");
    AddPass(*forward, "ForwardAdd");
    shader.AddSubShader(vertexLit);
    shader.AddSubShader(forward);
    shader.PostLoad();
    EXPECT_EQ(shader.m_PathSubShader[0], 0);
    EXPECT_EQ(shader.m_PathSubShader[1], -1);
    // Path 0 prefers an earlier subshader, so the forward choice is dropped.
    EXPECT_EQ(shader.m_PathSubShader[2], -1);
    // The mask is 4 from ForwardBase alone; ForwardAdd shows up in its flag and not in the mask.
    EXPECT_EQ(forward->m_SupportedPaths, 4u);
    EXPECT_TRUE(forward->m_HasForwardAddPass);

    // An untagged pass on its own gives 1 + 4 = 5, the vertex and forward base bits together.
    SubShader always;
    AddPass(always, nullptr);
    always.PostLoad();
    EXPECT_EQ(always.m_SupportedPaths, 5u);
}

// Mixes letter cases on purpose: "shadowcollector" and "True" must match like their usual
// spellings. With ForwardBase at index 0, the caster is found at 1 and the collector at 2.
TEST_F(SubShaderTest, ShadowPassesTagsAndProjector)
{
    IntShader shader;
    SubShader* subShader = KORVA_NEW(SubShader, kMemShader)();
    AddPass(*subShader, "ForwardBase");
    AddPass(*subShader, "ShadowCaster");
    AddPass(*subShader, "shadowcollector");
    TagSubShader(*subShader, "ForceNoShadowCasting", "True");
    TagSubShader(*subShader, "IgnoreProjector", "true");
    shader.AddSubShader(subShader);
    shader.PostLoad();
    EXPECT_EQ(subShader->m_ShadowCasterPassIndex, 1);
    EXPECT_EQ(subShader->m_ShadowCollectorPassIndex, 2);
    EXPECT_FALSE(subShader->m_CastsShadows);
    EXPECT_TRUE(shader.m_IgnoreProjector);
    // The tag was stored as "IgnoreProjector", so finding it under the upper-case name shows that
    // tag ids ignore letter case.
    EXPECT_EQ(shader.GetTag(Tintcraft::GetShaderTagID(KorvaStr("IGNOREPROJECTOR")), true), Tintcraft::GetShaderTagID(KorvaStr("true")));
}

TEST_F(SubShaderTest, UnsupportedShadowPassInTheMiddleKeepsTheGoodPassCounted)
{
    gGraphicsCaps.hasBlendSub = false;
    SubShader subShader;
    Pass& base = AddPass(subShader, "ForwardBase");
    Pass& caster = AddPass(subShader, "ShadowCaster", false);
    Pass& add = AddPass(subShader, "ForwardAdd");
    TestLogCapture log;
    EXPECT_TRUE(subShader.IsSubShaderSupported(nullptr));
    // GetPass does no range check, so a wrong total has to stop the test before index 2 is read.
    ASSERT_EQ(subShader.GetTotalPassCount(), 3);
    // The order base, caster, add becomes base, add, caster with two counted. Cutting the count
    // without moving the caster would have lost the add pass instead.
    EXPECT_EQ(subShader.m_PassCount, 2);
    EXPECT_EQ(subShader.GetPass(0), &base);
    EXPECT_EQ(subShader.GetPass(1), &add);
    EXPECT_EQ(subShader.GetPass(2), &caster);
    subShader.PostLoad();
    // The caster sits at index 2, outside the count of 2, so the search does not reach it.
    EXPECT_EQ(subShader.m_ShadowCasterPassIndex, -1);
    EXPECT_TRUE(subShader.m_HasForwardAddPass);
}

TEST_F(SubShaderTest, WithoutFixedFunctionOnlyShadowPassesMayRemain)
{
    gGraphicsCaps.hasFixedFunction = false;
    SubShader subShader;
    // This pass gets no programs, so the device cannot run it and the check releases it. The
    // reference AddPass returns is not kept for that reason.
    AddPass(subShader, "ForwardBase");
    Pass& caster = AddPass(subShader, "ShadowCaster");
    Tintcraft::Program* vertex = MakeProgram({ { "vertex", "" } });
    Tintcraft::Program* fragment = MakeProgram({ { "fragment", "" } });
    caster.SetProgram(kShaderVertex, vertex);
    caster.SetProgram(kShaderFragment, fragment);
    // The test gives up its own references once the pass has been given the programs.
    vertex->Release();
    fragment->Release();
    EXPECT_TRUE(subShader.IsSubShaderSupported(nullptr));
    EXPECT_TRUE(subShader.m_OnlyShadowPasses);
    ASSERT_EQ(subShader.GetTotalPassCount(), 1);
    EXPECT_EQ(subShader.GetPass(0), &caster);

    SubShader nothingLeft;
    AddPass(nothingLeft, "ForwardBase");
    // Dropping the single pass leaves an empty list, which is not usable even for shadows.
    EXPECT_FALSE(nothingLeft.IsSubShaderSupported(nullptr));
}

TEST_F(SubShaderTest, LinkingDeletesSubShadersTheDeviceCannotRun)
{
    gGraphicsCaps.hasBlendSub = false;
    IntShader shader;
    SubShader* subtracting = KORVA_NEW(SubShader, kMemShader)();
    AddPass(*subtracting, nullptr, false);
    SubShader* plain = KORVA_NEW(SubShader, kMemShader)();
    Pass& pass = AddPass(*plain, nullptr);
    pass.GetState().m_BlendDesc.dstBlend = Tintcraft::FloatVal::Property(Name("_LinkedDst"));
    SubShader* lightmapped = KORVA_NEW(SubShader, kMemShader)();
    // The unsupported pass is the lightmap variant, so only that pass goes and the subshader
    // survives with the untagged one. The same fault in the first subshader removes it entirely.
    AddPass(*lightmapped, "VertexLMRGBM", false);
    AddPass(*lightmapped, nullptr);
    shader.AddSubShader(subtracting);
    shader.AddSubShader(plain);
    shader.AddSubShader(lightmapped);
    ShaderErrors errors;
    TestLogCapture log;
    ShaderDependencyList dependencies;
    shader.LinkShader(dependencies, true, errors);
    // One message comes from the pass in the deleted subshader and one from the dropped lightmap
    // pass.
    EXPECT_EQ(log.Count("Shader is not supported: GPU does not support subtract blending"), 2);
    ASSERT_EQ(shader.GetSubShaderCount(), 2);
    EXPECT_EQ(&shader.GetSubShader(0), plain);
    // A fixed-function device drops the RGBM lightmap pass quietly.
    EXPECT_EQ(lightmapped->GetTotalPassCount(), 1);
    // The blend factor that reads a property must surface in the shader's list of state
    // properties, and that list has no other entry.
    ASSERT_EQ(shader.m_StateBlockProps.size(), 1u);
    EXPECT_EQ(shader.m_StateBlockProps[0], Name("_LinkedDst").index);
    EXPECT_TRUE(plain->GetPass(0)->GetState().HasPropertyDrivenStates());
    EXPECT_EQ(plain->m_UsedVertexComponents, 1u << kVertexCompVertex);
}

TEST_F(SubShaderTest, CopiesShareThePasses)
{
    SubShader source;
    Pass& pass = AddPass(source, "ShadowCaster");
    pass.m_Name = "CASTER";
    source.m_LOD = 150;
    source.PostLoad();
    SubShader* copy = SubShader::CreateFromSubShader(source);
    EXPECT_EQ(pass.GetRefCount(), 2);
    EXPECT_EQ(copy->m_PassCount, 1);
    EXPECT_EQ(copy->m_LOD, 150);
    EXPECT_EQ(copy->m_ShadowCasterPassIndex, 0);
    // The path mask is not copied, so it stays 0 until the copy runs its own PostLoad, whereas the
    // shadow caster index is carried over.
    EXPECT_EQ(copy->m_SupportedPaths, 0u);
    dynamic_array<Pass*> found(kMemShader);
    copy->FindNamedPasses(KorvaStr("CASTER"), found);
    // "CAST" is only the beginning of the stored name and must add nothing to the list.
    copy->FindNamedPasses(KorvaStr("CAST"), found);
    ASSERT_EQ(found.size(), 1u);
    // Gives back the reference FindNamedPasses took. The count goes 1, 2 with the copy, 3 with the
    // search, then 2 here and 1 once the copy is deleted.
    found[0]->Release();
    KORVA_DELETE(copy, kMemShader);
    EXPECT_EQ(pass.GetRefCount(), 1);
}
}
