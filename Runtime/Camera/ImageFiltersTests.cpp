// The image effect chains on a recording device: the order of filters by component, the
// opaque-only and final chains and their targets, HDR turning LDR inside a chain, the temporary
// textures going back to the pool, the copy of an empty forced chain, blit passes, and the chain
// skipped when its textures cannot be made.
#include "Runtime/Camera/ImageFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SurfaceDeviceTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// A recording device whose render textures get surfaces, so that filters have targets.
// What one filter call saw.
struct FilterCall
{
    // Label built by Record from component index and callback letter, such as "c1.A" for FilterA
    // on the second component.
    std::string name;
    RenderTexture* source;
    RenderTexture* destination;
    // The formats are copied during the call because by the time a test looks at them the textures
    // may be back in the pool; after the run the two pointers above serve for comparison.
    RenderTextureFormat sourceFormat;
    RenderTextureFormat destinationFormat;
    // The chain's own targets while the filter ran.
    RenderTexture* beforeOpaque;
    RenderTexture* afterOpaque;
};

// A filter callback is a plain function pointer with no room for user data, so the recorder
// reaches the running test through these globals. SetUp points them at the fixture's members.
std::vector<FilterCall>* gCalls = nullptr;
ImageFilters* gFilters = nullptr;
// "c<index>" of a component of the test object.
std::vector<Korva::Component*>* gComponents = nullptr;

// Turns a component pointer into its position in the fixture's list, so that expected orders can
// be written as text. A component outside the list gives "?", which matches no expected name.
std::string ComponentName(Object* component)
{
    for (size_t i = 0; i < gComponents->size(); ++i)
        if ((*gComponents)[i] == component)
            return "c" + std::to_string(i);
    return "?";
}

// A null destination stands for the screen and has no format to ask for, so it is recorded as
// kRTFormatDefault.
RenderTextureFormat FormatOf(RenderTexture* texture)
{
    return texture != nullptr ? texture->GetColorFormat() : kRTFormatDefault;
}

// Notes the call and draws nothing. The chain's targets are read while DoRender is still running,
// which lets a test see a target that was given up between two filters.
void Record(const char* name, Object* component, RenderTexture* source, RenderTexture* destination)
{
    std::string label = ComponentName(component) + "." + name;
    gCalls->push_back({ label, source, destination, FormatOf(source), FormatOf(destination), gFilters->GetTargetBeforeOpaque(), gFilters->GetTargetAfterOpaque(false, false) });
}
// The two callbacks differ in their letter alone. Being separate functions, they make two
// different filters on one component, because filter equality compares component and callback.
void FilterA(Object* component, RenderTexture* source, RenderTexture* destination) { Record("A", component, source, destination); }
void FilterB(Object* component, RenderTexture* source, RenderTexture* destination) { Record("B", component, source, destination); }

// Gives each test an empty chain, a camera, four components to hang filters on, and an empty call
// list. Tests measure texture leaks against baselineTaken.
class ImageFiltersTest : public CameraRenderFixture
{
protected:
    void SetUp() override
    {
        CameraRenderFixture::SetUp();
        SetGfxDevice(&surfaceDevice);
        // The caps are global, so they are saved before the overrides below and put back in
        // TearDown; otherwise the pretended abilities would leak into other tests.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.npotRT = 2;
        // With all formats marked as supported, the HDR and LDR expectations do not depend on the
        // machine running the test.
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        Tintcraft::InitTintcraft();
        camera = MakeCamera("Cam");
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        gCalls = &calls;
        gFilters = &filters;
        gComponents = &components;
        owner = MakeGameObject("Owner");
        // Four components, so that filters can sit on indices 1 and 3.
        for (int i = 0; i < 4; ++i)
        {
            Korva::Component* component = Make<CameraMessageLog>(CameraMessageLog::kTestClassID);
            owner->AddComponentInternal(component);
            components.push_back(component);
        }
        // Counted last, so that textures taken during set-up are part of the baseline and not
        // mistaken for a leak of the chain.
        baselineTaken = GetRenderBufferManager().GetTakenCount();
    }

    void TearDown() override
    {
        // Runs before the base fixture's teardown, while surfaceDevice is still the current
        // device.
        filters.Prepare(false, false, 1);
        gCalls = nullptr;
        gFilters = nullptr;
        DestroyAllShadersForTest();
        gGraphicsCaps = m_SavedCaps;
        CameraRenderFixture::TearDown();
    }

    // The parameters come in a different order from the record's fields: afterOpaque is third here
    // but last in ImageFilter, so the braces below swap the flags. Filter(1, FilterA, false, true)
    // is thus a final filter that turns LDR.
    ImageFilter Filter(int component, ImageFilterFunc* func, bool afterOpaque = false, bool toLDR = false)
    {
        return ImageFilter { components[component], func, toLDR, afterOpaque };
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const FilterCall& call : calls)
            names.push_back(call.name);
        return names;
    }

    // The passes have indices 0 and 1, so the blit test can ask for one pass, for both, or for one
    // that does not exist.
    Korva::Material* TwoPassMaterial()
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr("Shader \"Test/TwoPasses\" { SubShader { Pass { Color (1, 0, 0, 1) } Pass { Color (0, 1, 0, 1) } } }"));
        return Korva::Material::CreateMaterial(*shader, 0);
    }

    SurfaceDevice surfaceDevice;
    GraphicsCaps m_SavedCaps;
    Camera* camera = nullptr;
    Korva::GameObject* owner = nullptr;
    std::vector<Korva::Component*> components;
    ImageFilters filters;
    std::vector<FilterCall> calls;
    int baselineTaken = 0;
};
}

// Checks the sort key and the tie rule together: component position comes first, and filters on
// the same component stay as they were added.
TEST_F(ImageFiltersTest, FiltersRunInTheOrderOfTheirComponentsWhateverTheOrderOfAddition)
{
    struct Case
    {
        std::vector<ImageFilter> added;
        std::vector<std::string> expected;
    };
    // The last case shows the tie rule: B is added to component 1 before A, so "c1.B" stays ahead
    // of "c1.A", while the filter on component 3 goes last although it was added between them.
    const std::vector<Case> cases = {
        { { Filter(3, FilterA), Filter(1, FilterA), Filter(1, FilterB) }, { "c1.A", "c1.B", "c3.A" } },
        { { Filter(1, FilterA), Filter(3, FilterA), Filter(1, FilterB) }, { "c1.A", "c1.B", "c3.A" } },
        { { Filter(1, FilterB), Filter(3, FilterA), Filter(1, FilterA) }, { "c1.B", "c1.A", "c3.A" } },
    };
    for (const Case& test : cases)
    {
        // A chain local to the loop starts each case empty and leaves the fixture's own chain
        // untouched.
        ImageFilters chain;
        for (const ImageFilter& filter : test.added)
            chain.AddImageFilter(filter);
        std::vector<std::string> order;
        for (const ImageFilter& filter : chain.GetFinalFilters())
            order.push_back(ComponentName(filter.component) + std::string(filter.renderFunc == &FilterA ? ".A" : ".B"));
        EXPECT_EQ(test.expected, order);
        EXPECT_TRUE(chain.GetOpaqueFilters().empty());

        // Removal takes the filter of that component and callback only.
        chain.RemoveImageFilter(Filter(1, FilterA));
        // What remains is c1.B and c3.A, so c1.B must come first in all three cases, wherever c1.A
        // stood before.
        ASSERT_EQ(2u, chain.GetFinalFilters().size());
        EXPECT_EQ(components[1], chain.GetFinalFilters()[0].component);
        EXPECT_EQ(&FilterB, chain.GetFinalFilters()[0].renderFunc);
    }
}

TEST_F(ImageFiltersTest, TheCameraForwardsToItsRenderLoopAndNeverDoublesAFilter)
{
    camera->AddImageFilter(Filter(1, FilterA, true));
    // Adding an equal filter a second time must leave the opaque chain at one entry, as the size
    // check below expects.
    camera->AddImageFilter(Filter(1, FilterA, true));
    camera->AddImageFilter(Filter(2, FilterB));
    const ImageFilters& chains = GetRenderLoopImageFilters(*camera->GetRenderLoop());
    // Compares addresses: the camera and its render loop must hand out the same object, not two
    // chains with equal content.
    EXPECT_EQ(&chains, &camera->GetImageFilters());
    EXPECT_EQ(1u, chains.GetOpaqueFilters().size());
    EXPECT_EQ(1u, chains.GetFinalFilters().size());
    EXPECT_TRUE(camera->CalculateNeedsToRenderIntoRT());
    // This filter is built without the afterOpaque flag, yet it removes the one added with it,
    // because equality ignores both flags.
    camera->RemoveImageFilter(Filter(1, FilterA));
    camera->RemoveImageFilter(Filter(2, FilterB));
    EXPECT_TRUE(chains.IsEmpty());
}

TEST_F(ImageFiltersTest, AnHDRChainTurnsLDRAtTheFilterThatSaysSoAndReleasesTheHDRSourceThen)
{
    filters.AddImageFilter(Filter(1, FilterA, false, true));
    filters.AddImageFilter(Filter(2, FilterB));
    filters.Prepare(false, true, 1);
    // Kept now because the chain drops this target during DoRender, after which the getter returns
    // null.
    RenderTexture* hdrSource = filters.GetTargetBeforeOpaque();
    ASSERT_NE(nullptr, hdrSource);
    // The expected formats are asked of the device, so the test holds whatever formats it prefers.
    const RenderTextureFormat hdrFormat = surfaceDevice.GetDefaultHDRRTFormat();
    const RenderTextureFormat ldrFormat = surfaceDevice.GetDefaultRTFormat();
    EXPECT_EQ(hdrFormat, hdrSource->GetColorFormat());

    filters.DoRender(nullptr, false, false, false, true);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ((std::vector<std::string> { "c1.A", "c2.B" }), Names());
    EXPECT_EQ(hdrSource, calls[0].source);
    EXPECT_EQ(hdrFormat, calls[0].sourceFormat);
    ASSERT_NE(nullptr, calls[0].destination);
    EXPECT_EQ(ldrFormat, calls[0].destinationFormat);
    // By the time B runs the HDR source is back in the pool and no longer a target of the chain.
    EXPECT_EQ(nullptr, calls[1].beforeOpaque);
    // What A wrote is what B reads: the temporary LDR texture passes from one filter to the next,
    // and the last filter gets the null destination given to DoRender.
    EXPECT_EQ(calls[0].destination, calls[1].source);
    EXPECT_EQ(ldrFormat, calls[1].sourceFormat);
    EXPECT_EQ(nullptr, calls[1].destination);
    // Every temporary texture of the frame is back in the pool.
    EXPECT_EQ(baselineTaken, GetRenderBufferManager().GetTakenCount());
}

// With one filter there is nothing to pass between filters, so it must read the camera's texture
// and write straight to the target, with no extra copy.
TEST_F(ImageFiltersTest, ASingleFinalFilterReadsTheCameraSourceAndWritesTheRealTarget)
{
    RenderTexture* real = GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear);
    // Counted after the real target was taken, since the test holds that texture throughout;
    // baselineTaken would be one too low here.
    const int taken = GetRenderBufferManager().GetTakenCount();
    filters.AddImageFilter(Filter(1, FilterA));
    // The cast is needed because a braced list in a range-for must have one element type, and a
    // bare nullptr has its own.
    for (RenderTexture* target : { real, (RenderTexture*)nullptr })
    {
        calls.clear();
        filters.Prepare(false, false, 1);
        RenderTexture* source = filters.GetTargetBeforeOpaque();
        filters.DoRender(target, false, false, false, false);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(source, calls[0].source);
        EXPECT_EQ(target, calls[0].destination);
        EXPECT_EQ(target, filters.GetTargetFinal());
        // The source has gone back to the pool, while the caller's target is still taken: DoRender
        // must not release a texture it was handed.
        EXPECT_EQ(taken, GetRenderBufferManager().GetTakenCount());
    }
}

TEST_F(ImageFiltersTest, OpaqueFiltersWriteWhereTheFinalChainReads)
{
    // Sets both flags: the filter belongs to the opaque chain and turns HDR into LDR.
    filters.AddImageFilter(Filter(1, FilterA, true, true));
    filters.AddImageFilter(Filter(2, FilterB));
    filters.Prepare(false, true, 1);
    RenderTexture* before = filters.GetTargetBeforeOpaque();
    RenderTexture* after = filters.GetTargetAfterOpaque(false, false);
    ASSERT_NE(nullptr, after);
    ASSERT_NE(before, after);
    // An opaque filter that turns LDR makes the second target LDR from the start.
    EXPECT_EQ(surfaceDevice.GetDefaultRTFormat(), after->GetColorFormat());
    EXPECT_EQ(kDepthFormatNone, after->GetDepthFormat());
    EXPECT_NE(kDepthFormatNone, before->GetDepthFormat());

    // One Prepare serves both runs of the frame. The opaque chain goes first because it fills the
    // texture that the final chain then reads; its targets must therefore survive this call.
    filters.DoRender(nullptr, false, true, false, true);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("c1.A", calls[0].name);
    EXPECT_EQ(before, calls[0].source);
    EXPECT_EQ(after, calls[0].destination);

    filters.DoRender(nullptr, false, false, false, true);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("c2.B", calls[1].name);
    EXPECT_EQ(after, calls[1].source);
    EXPECT_EQ(nullptr, calls[1].destination);
    // The final run ends the frame, so the targets have been given up and the pool count is back
    // at the baseline.
    EXPECT_EQ(nullptr, filters.GetTargetBeforeOpaque());
    EXPECT_EQ(baselineTaken, GetRenderBufferManager().GetTakenCount());
}

// With no filter to carry the image over, the forced camera texture would never reach the real
// target unless DoRender copied it.
TEST_F(ImageFiltersTest, AnEmptyFinalChainOfACameraForcedIntoATextureCopiesIntoTheRealTarget)
{
    Shader* copy = MakeShaderObject();
    copy->SetScript(KorvaStr("Shader \"Hidden/BlitCopy\" { SubShader { Pass { Color (0, 0, 1, 1) } } }"));
    ScriptMapper* mapper = GetScriptMapperPtr();
    ScriptMapper* made = nullptr;
    // A mapper may already exist in the manager context. One is made only when it is missing, and
    // the end of the test removes only a mapper made here.
    if (mapper == nullptr)
    {
        made = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, made);
        mapper = made;
    }
    mapper->AddShader(*copy);

    RenderTexture* real = GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear);
    filters.Prepare(true, false, 1);
    ASSERT_NE(nullptr, filters.GetTargetBeforeOpaque());
    // Cleared after Prepare, so the count below covers the draws of DoRender alone.
    surfaceDevice.trace.clear();
    filters.DoRender(real, true, false, false, false);
    EXPECT_EQ(real, filters.GetTargetFinal());
    // One finished immediate-mode batch stands for one full-screen quad, so the copy must take
    // exactly one.
    EXPECT_EQ(1, std::count(surfaceDevice.trace.begin(), surfaceDevice.trace.end(), std::string("ImmediateEnd")));
    EXPECT_TRUE(calls.empty());

    if (made != nullptr)
    {
        // The context lets go of the mapper before it is destroyed, so no later lookup can find a
        // dead object.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(made);
    }
}

TEST_F(ImageFiltersTest, BlitDrawsThePassesAskedForAndRejectsOthers)
{
    Korva::Material* material = TwoPassMaterial();
    struct Case
    {
        int pass;
        int quads;
        bool error;
    };
    // The material has passes 0 and 1. Pass -1 draws both, giving 2 quads, and pass 1 draws one.
    // Pass 3 is past the end, and -2 shows that other negative values do not mean every pass; both
    // draw nothing and log one error.
    for (const Case& test : { Case { -1, 2, false }, Case { 1, 1, false }, Case { 3, 0, true }, Case { -2, 0, true } })
    {
        TestLogCapture log;
        surfaceDevice.trace.clear();
        ImageFilters::Blit(nullptr, nullptr, material, test.pass, true);
        EXPECT_EQ(test.quads, std::count(surfaceDevice.trace.begin(), surfaceDevice.trace.end(), std::string("ImmediateEnd"))) << test.pass;
        EXPECT_EQ(test.error ? 1 : 0, log.Count("Invalid pass number for Graphics.Blit")) << test.pass;
    }
}

TEST_F(ImageFiltersTest, AChainWhoseTexturesCannotBeMadeIsSkippedWithAnError)
{
    // The plain recording device makes no surfaces: every render texture fails to be created.
    RecordingGfxDevice noSurfaces;
    SetGfxDevice(&noSurfaces);
    filters.AddImageFilter(Filter(1, FilterA));
    filters.AddImageFilter(Filter(2, FilterB));
    filters.Prepare(false, false, 1);
    // Capture begins after Prepare, so only messages logged by DoRender are counted.
    TestLogCapture log;
    filters.DoRender(nullptr, false, false, false, false);
    EXPECT_TRUE(calls.empty()) << "a filter handed a missing texture draws to the screen";
    // Two filters are in the chain but one message is expected: the error is given once for the
    // chain, not per filter.
    EXPECT_EQ(1, log.Count("Image effects skipped this frame"));
    EXPECT_EQ(baselineTaken, GetRenderBufferManager().GetTakenCount());
    // noSurfaces is a local object, so the fixture's device must be current again before it goes
    // out of scope and TearDown runs.
    SetGfxDevice(&surfaceDevice);
}
